# Compiles text files (embedded scripts, shaders) into the program as
# std::string_view constants: qz_embed(target NAMESPACE ns FILES a.js ...)
# makes a header <target>.h declaring `ns::<stem>` for each file.
function(qz_embed target)
  cmake_parse_arguments(ARG "" "NAMESPACE" "FILES" ${ARGN})
  set(out_dir "${CMAKE_CURRENT_BINARY_DIR}/embedded")
  set(header "${out_dir}/${target}.h")
  set(source "${out_dir}/${target}.cpp")
  string(REPLACE ";" "|" file_list "${ARG_FILES}")
  add_custom_command(
    OUTPUT "${header}" "${source}"
    COMMAND ${CMAKE_COMMAND} -DOUT_HEADER=${header} -DOUT_SOURCE=${source}
            -DNAMESPACE=${ARG_NAMESPACE} "-DFILES=${file_list}"
            -P "${CMAKE_SOURCE_DIR}/cmake/embed_files.cmake"
    DEPENDS ${ARG_FILES} "${CMAKE_SOURCE_DIR}/cmake/embed_files.cmake"
    COMMENT "Embedding ${target}"
    VERBATIM)
  add_library(${target} STATIC "${source}")
  target_include_directories(${target} PUBLIC "${out_dir}")
endfunction()
