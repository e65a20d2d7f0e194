// simd.h - the vector types of the fast kernels and which form of them runs.
//
// The kernels that draw most of the show's pixels (fills, keyed copies and
// the blend, the plasma and flame painters, vertex projection, triangle
// spans) each come in two forms: a plain one, a loop over pixels that says
// what the kernel computes, and a vector one that does the same sixteen
// bytes at a time. The vector forms are written with GCC/Clang vector
// extensions in the types below, so one source compiles to SSE2 on x86-64,
// NEON on AArch64 and SIMD128 on WebAssembly (-msimd128); no kernel names a
// processor's intrinsics. Both forms give the very same pixels; the tests
// draw random inputs through both.
//
// Which form a build has is decided here and only here: ORVANTH_VECTORS is
// 1 where the compiler targets a processor with 128-bit integer vectors and
// the build did not ask for the plain kernels alone (CMake option
// ORVANTH_SIMD=OFF, which defines ORVANTH_PLAIN_KERNELS), else 0, and then
// none of the vector code is compiled.
//
// Which form runs is decided once, on first use, by kernelForm(): the
// widest the processor and the build offer (on x86-64 the rasteriser has a
// second vector build for AVX2+BMI2), unless ORVANTH_CPU in the environment
// narrows it: "baseline" keeps the vector kernels of the baseline
// instruction set, "scalar" the plain ones, "auto" (or nothing) chooses.
// Any other value is reported on standard error and then chooses too.
#pragma once
#include <cstdint>
#include <cstring>
#include <type_traits>

#if !defined(ORVANTH_PLAIN_KERNELS) && (defined(__GNUC__) || defined(__clang__)) && \
    (defined(__SSE2__) || defined(__ARM_NEON) || defined(__wasm_simd128__))
#define ORVANTH_VECTORS 1
#else
#define ORVANTH_VECTORS 0
#endif

// For the small helpers of the kernels: inlined even into functions built
// for a wider instruction set, where they then take its encodings.
#define ORVANTH_SIMD_INLINE __attribute__((always_inline)) inline

// The forms in the order of width; Wide is the AVX2+BMI2 build of the
// rasteriser, everything else draws with Vector there.
enum class KernelForm { Plain, Vector, Wide };

// The widest form this build has on this processor.
KernelForm widestKernelForm();
// The form that draws: chosen on the first call from widestKernelForm() and
// ORVANTH_CPU. Inline, as the rasteriser asks once per triangle.
extern int ChosenKernelForm;  // -1 until chosen
// Chooses afresh from the processor and ORVANTH_CPU (saying on standard
// error a value it does not know) and makes that the form that draws.
KernelForm chooseKernelForm();
inline KernelForm kernelForm()
{
    const int chosen = ChosenKernelForm;
    return chosen >= 0 ? static_cast<KernelForm>(chosen) : chooseKernelForm();
}
// Makes form (or, where this build or processor lacks it, the widest one
// below it) the one that draws, and returns it; for tests that draw the same
// inputs through each form.
KernelForm useKernelForm(KernelForm form);
// What an ORVANTH_CPU value asks for, given the widest form available;
// known is false (and the result the widest) for a value it does not know.
KernelForm kernelFormFor(const char* setting, KernelForm widest, bool& known);

#if ORVANTH_VECTORS
namespace simd {

typedef uint8_t U8x16 __attribute__((vector_size(16)));
typedef uint16_t U16x8 __attribute__((vector_size(16)));
typedef int16_t I16x8 __attribute__((vector_size(16)));
typedef int32_t I32x4 __attribute__((vector_size(16)));
typedef double F64x2 __attribute__((vector_size(16)));
typedef float F32x2 __attribute__((vector_size(8)));
typedef int32_t I32x2 __attribute__((vector_size(8)));

// Loads and stores at any alignment; memcpy keeps them free of aliasing.
template <typename Vector, typename T>
ORVANTH_SIMD_INLINE Vector load(const T* p)
{
    Vector v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <typename Vector, typename T>
ORVANTH_SIMD_INLINE void store(T* p, Vector v)
{
    std::memcpy(p, &v, sizeof v);
}

// Every lane set to x.
template <typename Vector, typename T>
ORVANTH_SIMD_INLINE Vector splat(T x)
{
    using Lane = std::remove_cv_t<std::remove_reference_t<decltype(Vector{}[0])>>;
    return Vector{} + static_cast<Lane>(x);
}

// Bytes 0-7 and 8-15 widened to 16-bit lanes.
ORVANTH_SIMD_INLINE U16x8 widenLow(U8x16 v)
{
    return reinterpret_cast<U16x8>(
        __builtin_shufflevector(v, U8x16{}, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23));
}

ORVANTH_SIMD_INLINE U16x8 widenHigh(U8x16 v)
{
    return reinterpret_cast<U16x8>(
        __builtin_shufflevector(v, U8x16{}, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31));
}

// Lane by lane: a where the mask lane is all ones, b where it is zero.
template <typename Vector, typename Mask>
ORVANTH_SIMD_INLINE Vector select(Mask mask, Vector a, Vector b)
{
    const Vector m = reinterpret_cast<Vector>(mask);
    return (a & m) | (b & ~m);
}

ORVANTH_SIMD_INLINE I16x8 minimum(I16x8 a, I16x8 b) { return a < b ? a : b; }
ORVANTH_SIMD_INLINE I16x8 maximum(I16x8 a, I16x8 b) { return a > b ? a : b; }

}  // namespace simd
#endif
