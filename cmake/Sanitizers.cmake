# Sanitizers are global so that every library, tool and loadable module is instrumented alike.
if(SHELL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
# Fuzz builds instrument everything for coverage; only the fuzz targets link the fuzzer main.
# UndefinedBehaviorSanitizer stays out of this build: together with the fuzzer instrumentation,
# clang 14 fails to assemble coroutine code ("Cannot represent a difference across sections");
# the asan-ubsan test run covers it.
if(SHELL_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address)
endif()
