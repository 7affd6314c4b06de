/*
 * Lets an environment variable replace a numeric constant where it is used.
 */
#pragma once
#include <cstdlib>
/* Read once, at first evaluation, then cast to the default's type: "2.7" over an int default gives
   2. */
#define TUNE(name, value)                                                                                  \
    ([] {                                                                                                  \
        static const auto v = getenv(#name) ? static_cast<decltype(value)>(atof(getenv(#name))) : (value); \
        return v;                                                                                          \
    }())
