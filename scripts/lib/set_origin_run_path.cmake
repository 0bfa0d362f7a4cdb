# cmake -DFILE=<ELF file> -P set_origin_run_path.cmake
# Gives FILE, which has a run path, the run path $ORIGIN: it then finds the
# libraries it needs beside itself first, wherever it was unpacked.
file(RPATH_SET FILE "${FILE}" NEW_RPATH "$ORIGIN")
