#!/bin/sh
# No platform maths function may reach a pixel: the core (driver/, render/,
# scenes/) calls none of the C library's transcendental functions, qualified
# or not, outside its own maths files (render/show_math.*). std::sqrt is
# correctly rounded by IEEE 754 and stays. Comments are left out.
# Usage: tests/platform_maths_check.sh [SOURCE_DIR]
cd "${1:-$(dirname "$0")/..}" || exit 2
names='sin|cos|tan|asin|acos|atan|atan2|sinh|cosh|tanh|asinh|acosh|atanh|exp|exp2|expm1|log|log2|log10|log1p|pow|hypot|cbrt|erf|erfc|tgamma|lgamma|sincos'
found=$(find driver render scenes -name '*.cpp' -o -name '*.h' | grep -v 'math' | sort | while read -r f; do
    sed -e 's://.*$::' "$f" |
        grep -nE "(^|[^A-Za-z0-9_.>])(std::)?($names)[fl]?[[:space:]]*\(" |
        sed "s|^|$f:|"
done)
if [ -n "$found" ]; then
    echo "platform maths functions in the core (use render/show_math.h):"
    echo "$found"
    exit 1
fi
echo "no platform maths function in driver/, render/, scenes/"
