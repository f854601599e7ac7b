# AddressSanitizer and UndefinedBehaviorSanitizer for the whole build.
option(QUELVAN_SANITIZE "Build with ASan and UBSan" OFF)
if(QUELVAN_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
