# Warnings for the project's own targets; third-party headers come in as SYSTEM.
add_library(jsfx_warnings INTERFACE)
target_compile_options(jsfx_warnings INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion
    -Wnon-virtual-dtor -Woverloaded-virtual -Wimplicit-fallthrough)
