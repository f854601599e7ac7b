# Each library exposes only its own folder. Its include root is a folder in
# the build tree holding one link, named like the library's source folder,
# to that folder: a dependent writes "formats/door_file.h" and finds only
# the headers of the libraries it links.
function(quelvan_include_root target folder)
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  file(MAKE_DIRECTORY ${root})
  if(NOT IS_SYMLINK ${root}/${folder})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${folder} SYMBOLIC)
  endif()
  target_include_directories(${target} PUBLIC ${root})
endfunction()
