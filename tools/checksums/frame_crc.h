// frame_crc.h - the checksum that names a frame of the show.
//
// A frame's checksum is zlib's CRC-32 over the 640x480 FrameBuffer written
// out as little-endian 16-bit words, row after row (614400 bytes), so the
// same pictures give the same numbers on any host. A checksum run
// (checksum_run.h) prints it per pass and the tests compare against it.
#pragma once
#include <cstdint>
#include <string>

uint32_t frameCrc(const uint16_t* frame);
// Eight lowercase hexadecimal digits.
std::string crcHex(uint32_t crc);
