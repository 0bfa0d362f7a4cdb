# Batched compiling for targets of many small sources that all include the
# same heavy headers (the guest code and its tests): most of a guest
# source's compile time is spent parsing the standard library, the logging
# headers and the kit, so a batch of sources compiled as one unit parses
# them once.
#
#   orvane_unity_build(<target> [BATCH_SIZE <n>])
#
# The target's C++ sources are grouped by folder, and each folder's sources
# (sorted) are cut into batches of at most BATCH_SIZE (default 8). A batch is
# a generated source that includes its members by paths relative to itself,
# so that its text, and with it the compiler cache's key, is the same in
# every checkout. Batches by folder keep a change local: adding a source
# recompiles its own folder's batches only.
#
# Batching must not change what the code means: names with internal linkage
# (anonymous namespaces, static functions and constants) must not clash
# between the sources of one folder, and no source may rely on a using
# directive of another. ORVANE_UNITY_BUILD=OFF compiles every source on its
# own, which stays correct.

option(ORVANE_UNITY_BUILD "Compile the guest code's sources in batches" ON)

function(orvane_unity_build target)
  cmake_parse_arguments(ARG "" "BATCH_SIZE" "" ${ARGN})
  if(NOT ORVANE_UNITY_BUILD)
    return()
  endif()
  if(NOT ARG_BATCH_SIZE)
    set(ARG_BATCH_SIZE 8)
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(unity_dir "${CMAKE_CURRENT_BINARY_DIR}/${target}_batches")

  # folder -> its sources, keyed by a variable per folder
  set(folders "")
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.cpp$")
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${source_dir}" NORMALIZE OUTPUT_VARIABLE path)
    # Generated sources stay on their own.
    cmake_path(IS_PREFIX PROJECT_BINARY_DIR "${path}" NORMALIZE generated)
    if(generated)
      continue()
    endif()
    cmake_path(GET path PARENT_PATH folder)
    string(MAKE_C_IDENTIFIER "${folder}" key)
    if(NOT DEFINED _members_${key})
      list(APPEND folders "${folder}")
      set(_members_${key} "")
    endif()
    list(APPEND _members_${key} "${path}")
  endforeach()

  foreach(folder IN LISTS folders)
    string(MAKE_C_IDENTIFIER "${folder}" key)
    set(members ${_members_${key}})
    list(LENGTH members count)
    if(count LESS 2)
      continue()
    endif()
    list(SORT members)
    cmake_path(RELATIVE_PATH folder BASE_DIRECTORY "${PROJECT_SOURCE_DIR}" OUTPUT_VARIABLE label)
    string(MAKE_C_IDENTIFIER "${label}" label)
    set(batch 0)
    set(index 0)
    set(content "")
    foreach(member IN LISTS members)
      cmake_path(RELATIVE_PATH member BASE_DIRECTORY "${unity_dir}" OUTPUT_VARIABLE include)
      string(APPEND content "#include \"${include}\"\n")
      math(EXPR index "${index} + 1")
      math(EXPR left "${count} - ${index}")
      math(EXPR in_batch "${index} % ${ARG_BATCH_SIZE}")
      if(in_batch EQUAL 0 OR left EQUAL 0)
        set(file "${unity_dir}/${label}_${batch}.cpp")
        file(GENERATE OUTPUT "${file}" CONTENT "${content}")
        target_sources(${target} PRIVATE "${file}")
        math(EXPR batch "${batch} + 1")
        set(content "")
      endif()
    endforeach()
    set_source_files_properties(${members} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
  endforeach()
endfunction()
