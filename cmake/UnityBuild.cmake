# Batched compiling: most of a source's compile time is spent parsing the
# standard library, the logging headers, the graphics headers and the kit,
# so a batch of sources compiled as one unit parses them once.
#
# Once the whole tree is configured, every target defined in the project's
# own folders is batched: its C++ sources are grouped by folder, and each
# folder's sources (sorted) are cut into batches of at most
# ORVANE_UNITY_BATCH_SIZE. A batch is a generated source that includes its
# members by paths relative to itself, so that its text, and with it the
# compiler cache's key, is the same in every checkout. Batches by folder keep
# a change local: adding a source recompiles its own folder's batches only.
#
# Left on their own: sources with compile options, definitions or include
# folders of their own, sources marked SKIP_UNITY_BUILD_INCLUSION, sources
# outside the project folder or generated into the build tree, and every
# source of a target whose ORVANE_NO_BATCHES property is set. A target whose
# ORVANE_BATCH_SIZE property is 1 gets a batch per source: each compiles as
# its own unit, yet a source that other targets of its folder batch stays
# theirs too (a source's batched state is a property of its folder, not of
# one target, so such a target can't simply leave its sources alone).
#
# Batching must not change what the code means: names with internal linkage
# (anonymous namespaces, static functions and constants) must not clash
# between the sources of one folder, no source may rely on a using directive
# or a macro of another, and a source that includes a header which must be
# included once per unit (with a macro set before it) says so with
# SKIP_UNITY_BUILD_INCLUSION. ORVANE_UNITY_BUILD=OFF compiles every source on
# its own, which stays correct.

option(ORVANE_UNITY_BUILD "Compile the project's sources in batches" ON)
set(ORVANE_UNITY_BATCH_SIZE 8 CACHE STRING "Sources per batch")

# Source properties that make a source's compile differ from its target's.
set(_orvane_own_flags COMPILE_OPTIONS COMPILE_DEFINITIONS COMPILE_FLAGS INCLUDE_DIRECTORIES
    SKIP_UNITY_BUILD_INCLUSION)

function(_orvane_batch_target target)
  get_target_property(sources ${target} SOURCES)
  if(NOT sources)
    return()
  endif()
  get_target_property(source_dir ${target} SOURCE_DIR)
  get_target_property(binary_dir ${target} BINARY_DIR)
  set(unity_dir "${binary_dir}/${target}_batches")

  # folder -> its sources, keyed by a variable per folder
  set(folders "")
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.cpp$" OR source MATCHES "^\\$<")
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${source_dir}" NORMALIZE OUTPUT_VARIABLE path)
    cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${path}" NORMALIZE inside)
    cmake_path(IS_PREFIX PROJECT_BINARY_DIR "${path}" NORMALIZE generated)
    if(NOT inside OR generated)
      continue()
    endif()
    set(own_flags FALSE)
    foreach(property IN LISTS _orvane_own_flags)
      get_source_file_property(value "${path}" TARGET_DIRECTORY ${target} ${property})
      if(value)
        set(own_flags TRUE)
      endif()
    endforeach()
    if(own_flags)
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

  get_target_property(batch_size ${target} ORVANE_BATCH_SIZE)
  if(NOT batch_size)
    set(batch_size ${ORVANE_UNITY_BATCH_SIZE})
  endif()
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
      math(EXPR in_batch "${index} % ${batch_size}")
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

# Every target of the folder and of the folders below it.
function(_orvane_batch_folder folder)
  get_property(targets DIRECTORY "${folder}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(skip ${target} ORVANE_NO_BATCHES)
    if(skip OR NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    _orvane_batch_target(${target})
  endforeach()
  get_property(subfolders DIRECTORY "${folder}" PROPERTY SUBDIRECTORIES)
  foreach(subfolder IN LISTS subfolders)
    _orvane_batch_folder("${subfolder}")
  endforeach()
endfunction()

function(_orvane_batch_tree)
  if(ORVANE_UNITY_BUILD)
    _orvane_batch_folder("${PROJECT_SOURCE_DIR}")
  endif()
endfunction()
cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL _orvane_batch_tree)
