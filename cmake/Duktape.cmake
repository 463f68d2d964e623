# Duktape, built from the sources Debian ships with duktape-dev (/usr/share/duktape) under a
# configuration of our own: C++ exceptions (so that the page bindings unwind their C++ objects when a
# script throws), an execution time-out hook with the interrupt counter that drives it, and recursion
# limits low enough for a page script's own stack; and a call of our own appended to its source
# (DuktapeAdditions.cpp.in). Debian's prebuilt libduktape has none of these and they are fixed when
# Duktape is compiled.
#
# Defines korvanta_duktape_sources(OUT_DIR): the generated duktape.h, duk_config.h and duktape.cpp,
# and the static library korvanta_duktape.
find_path(KORVANTA_DUKTAPE_SOURCE_DIR duktape.c PATHS /usr/share/duktape NO_DEFAULT_PATH)
if(NOT KORVANTA_DUKTAPE_SOURCE_DIR)
  message(FATAL_ERROR "Duktape's sources are missing: install duktape-dev (scripts/install-deps)")
endif()

set(KORVANTA_DUKTAPE_DIR ${PROJECT_BINARY_DIR}/duktape)

function(korvanta_replace_checked var from to)
  string(FIND "${${var}}" "${from}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "Duktape: \"${from}\" not found; the Debian sources changed")
  endif()
  string(REPLACE "${from}" "${to}" result "${${var}}")
  set(${var} "${result}" PARENT_SCOPE)
endfunction()

file(READ ${KORVANTA_DUKTAPE_SOURCE_DIR}/duk_config.h config)
korvanta_replace_checked(config "#undef DUK_USE_CPP_EXCEPTIONS" "#define DUK_USE_CPP_EXCEPTIONS")
korvanta_replace_checked(config "#undef DUK_USE_INTERRUPT_COUNTER" "#define DUK_USE_INTERRUPT_COUNTER")
korvanta_replace_checked(config "#undef DUK_USE_EXEC_TIMEOUT_CHECK"
  "extern \"C\" int korvanta_duktape_timed_out(void* heapUserData);\n#define DUK_USE_EXEC_TIMEOUT_CHECK(udata) korvanta_duktape_timed_out(udata)")
korvanta_replace_checked(config "#define DUK_USE_NATIVE_CALL_RECLIMIT 1000" "#define DUK_USE_NATIVE_CALL_RECLIMIT 200")
korvanta_replace_checked(config "#define DUK_USE_COMPILER_RECLIMIT 2500" "#define DUK_USE_COMPILER_RECLIMIT 400")
korvanta_replace_checked(config "#define DUK_USE_JSON_DEC_RECLIMIT 1000" "#define DUK_USE_JSON_DEC_RECLIMIT 400")
korvanta_replace_checked(config "#define DUK_USE_JSON_ENC_RECLIMIT 1000" "#define DUK_USE_JSON_ENC_RECLIMIT 400")
korvanta_replace_checked(config "#define DUK_USE_CBOR_DEC_RECLIMIT 1000" "#define DUK_USE_CBOR_DEC_RECLIMIT 400")
korvanta_replace_checked(config "#define DUK_USE_CBOR_ENC_RECLIMIT 1000" "#define DUK_USE_CBOR_ENC_RECLIMIT 400")
korvanta_replace_checked(config "#define DUK_USE_REGEXP_EXECUTOR_RECLIMIT 10000" "#define DUK_USE_REGEXP_EXECUTOR_RECLIMIT 1000")

file(READ ${KORVANTA_DUKTAPE_SOURCE_DIR}/duktape.c source)
# A lower step limit keeps one match within a page script's time budget.
korvanta_replace_checked(source "#define DUK_RE_EXECUTE_STEPS_LIMIT 1000000000L" "#define DUK_RE_EXECUTE_STEPS_LIMIT 20000000L")
# The regular-expression engine runs no bytecode, so the time-out hook never sees it: it asks the hook
# itself every 64K steps, so that matches in a loop cannot outlast the budget.
korvanta_replace_checked(source
  "\t\tre_ctx->steps_count++;\n"
  "\t\tre_ctx->steps_count++;\n\t\tif (DUK_UNLIKELY((re_ctx->steps_count & 0xFFFFU) == 0U && DUK_USE_EXEC_TIMEOUT_CHECK(re_ctx->thr->heap->heap_udata))) {\n\t\t\tDUK_ERROR_RANGE(re_ctx->thr, \"execution timeout\");\n\t\t\tDUK_WO_NORETURN(return NULL;);\n\t\t}\n")
# The hook is asked every 8K instructions instead of 256K: a loop whose every turn calls a slow
# built-in would otherwise run for minutes between two checks.
korvanta_replace_checked(source "#define DUK_HTHREAD_INTCTR_DEFAULT (256L * 1024L)" "#define DUK_HTHREAD_INTCTR_DEFAULT (8L * 1024L)")
# What the page bindings need beyond the public API (see the file).
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/DuktapeAdditions.cpp.in)
file(READ ${CMAKE_CURRENT_LIST_DIR}/DuktapeAdditions.cpp.in additions)
string(APPEND source "${additions}")

# Written only when changed, so a new configure does not rebuild Duktape.
file(WRITE ${KORVANTA_DUKTAPE_DIR}/duk_config.h.tmp "${config}")
configure_file(${KORVANTA_DUKTAPE_DIR}/duk_config.h.tmp ${KORVANTA_DUKTAPE_DIR}/duk_config.h COPYONLY)
file(WRITE ${KORVANTA_DUKTAPE_DIR}/duktape.cpp.tmp "${source}")
configure_file(${KORVANTA_DUKTAPE_DIR}/duktape.cpp.tmp ${KORVANTA_DUKTAPE_DIR}/duktape.cpp COPYONLY)
configure_file(${KORVANTA_DUKTAPE_SOURCE_DIR}/duktape.h ${KORVANTA_DUKTAPE_DIR}/duktape.h COPYONLY)

if(NOT TARGET korvanta_duktape)
  add_library(korvanta_duktape STATIC ${KORVANTA_DUKTAPE_DIR}/duktape.cpp)
  # Our generated headers, found before the system's copies.
  target_include_directories(korvanta_duktape BEFORE PUBLIC ${KORVANTA_DUKTAPE_DIR})
  # Third-party code: its warnings are not ours to fix, and its deliberate tricks trip UBSan.
  target_compile_options(korvanta_duktape PRIVATE -w)
  if(KORVANTA_SANITIZE)
    target_compile_options(korvanta_duktape PRIVATE -fno-sanitize=undefined)
  endif()
  target_link_libraries(korvanta_duktape PUBLIC m)
endif()
