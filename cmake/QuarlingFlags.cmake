# The compiler flags and capacities of every build of the simulator: the
# program with its tests and benchmarks (CMakeLists.txt) and the fuzz targets
# (fuzz/CMakeLists.txt). Included after project().

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)

# The listing prints single-precision results to the last digit: no fused
# multiply-add contraction, no fast-math, no host-specific code generation.
add_compile_options(-Wall -Wextra -Werror -ffp-contract=off)

# The sanitizers of the checked builds (QUARLING_SANITIZE and the fuzz
# targets), with floating-point division by zero, which the program must never
# do. Those builds also define QUARLING_CHECK_BOUNDS=1 (checked array indices).
set(QUARLING_SANITIZERS address,undefined,float-divide-by-zero)
set(QUARLING_SANITIZER_OPTIONS -fsanitize=${QUARLING_SANITIZERS} -fno-sanitize-recover=all
                               -fno-omit-frame-pointer)

# Capacities: blocks in x, y and z, table entries, regions, wells, layers per
# well, time steps and restart records. The defaults are the released
# capacities; a larger model is a rebuild with larger values.
function(quarling_capacity name default low high what)
  set(${name} ${default} CACHE STRING "${what} (${low} to ${high})")
  if(NOT ${name} MATCHES "^[0-9]+$" OR ${name} LESS ${low} OR ${name} GREATER ${high})
    message(FATAL_ERROR "${name} = '${${name}}': ${what} must be a whole number from ${low} to ${high}")
  endif()
  add_compile_definitions(${name}=${${name}})
endfunction()
quarling_capacity(QUARLING_MAX_NX 13 1 1000 "grid blocks in x")
quarling_capacity(QUARLING_MAX_NY 10 1 1000 "grid blocks in y")
quarling_capacity(QUARLING_MAX_NZ 4 1 100 "grid blocks in z")
quarling_capacity(QUARLING_MAX_TABLE_ENTRIES 25 2 1000 "entries per rock or PVT table")
quarling_capacity(QUARLING_MAX_REGIONS 3 1 100 "rock regions and PVT regions")
quarling_capacity(QUARLING_MAX_WELLS 50 1 10000 "wells")
quarling_capacity(QUARLING_MAX_WELL_LAYERS ${QUARLING_MAX_NZ} 1 100 "completed layers per well")
quarling_capacity(QUARLING_MAX_TIME_STEPS 1000 1 1000000 "time steps")
quarling_capacity(QUARLING_MAX_RESTART_RECORDS 5 1 1000 "restart records")
if(QUARLING_MAX_WELL_LAYERS LESS QUARLING_MAX_NZ)
  message(FATAL_ERROR "QUARLING_MAX_WELL_LAYERS (${QUARLING_MAX_WELL_LAYERS}) must be at least "
                      "QUARLING_MAX_NZ (${QUARLING_MAX_NZ}): a well may be completed in every layer")
endif()
math(EXPR quarling_blocks "${QUARLING_MAX_NX} * ${QUARLING_MAX_NY} * ${QUARLING_MAX_NZ}")
if(quarling_blocks GREATER 2000000)
  message(FATAL_ERROR "${quarling_blocks} grid blocks: at most 2000000 fit one run's state")
endif()
