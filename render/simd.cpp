// simd.cpp - which form of the kernels draws.
//
// The choice is made once, on first use: the widest form the build and the
// processor have, narrowed by ORVANTH_CPU. A processor without AVX2 and
// BMI2 draws with the baseline vector kernels; a value of ORVANTH_CPU this
// program does not know is said on standard error, and the choice is then
// made as without it.
#include "render/simd.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int ChosenKernelForm = -1;

KernelForm widestKernelForm()
{
#if ORVANTH_VECTORS && defined(__x86_64__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2"))
        return KernelForm::Wide;
    return KernelForm::Vector;
#elif ORVANTH_VECTORS
    return KernelForm::Vector;
#else
    return KernelForm::Plain;
#endif
}

KernelForm kernelFormFor(const char* setting, KernelForm widest, bool& known)
{
    known = true;
    if (!setting || !*setting || std::strcmp(setting, "auto") == 0)
        return widest;
    if (std::strcmp(setting, "scalar") == 0)
        return KernelForm::Plain;
    if (std::strcmp(setting, "baseline") == 0)
        return widest > KernelForm::Vector ? KernelForm::Vector : widest;
    known = false;
    return widest;
}

KernelForm chooseKernelForm()
{
    const char* setting = std::getenv("ORVANTH_CPU");
    bool known;
    const KernelForm form = kernelFormFor(setting, widestKernelForm(), known);
    if (!known)
        std::fprintf(stderr,
                     "ORVANTH_CPU=%s is not a known setting (auto, baseline or scalar); "
                     "choosing from the processor\n",
                     setting);
    ChosenKernelForm = static_cast<int>(form);
    return form;
}

KernelForm useKernelForm(KernelForm form)
{
    const KernelForm widest = widestKernelForm();
    const KernelForm used = form > widest ? widest : form;
    ChosenKernelForm = static_cast<int>(used);
    return used;
}
