# Warnings for every target of the project; errors only when asked (CI).
option(QUELVAN_WERROR "Treat warnings as errors" OFF)
add_compile_options(-Wall -Wextra)
if(QUELVAN_WERROR)
  add_compile_options(-Werror)
endif()
