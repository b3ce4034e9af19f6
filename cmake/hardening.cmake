# The hardening a distribution expects of a program it ships (hardening-check,
# the flags dpkg-buildflags gives): a stack protector and stack-clash probes,
# fortified libc calls, control-flow protection and a read-only, eagerly
# bound relocation table. Position independence is the Debian compiler's default.
# Left out of the sanitizer and fuzzer builds (they instrument the same calls)
# and of cross builds, whose toolchains bring their own rules.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT CMAKE_CROSSCOMPILING AND NOT ALIFTAXI_SANITIZE
   AND NOT ALIFTAXI_FUZZ)
  add_compile_options(-fstack-protector-strong -fstack-clash-protection)
  # Control-flow protection where the processor has it (Intel CET).
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64|i.86")
    add_compile_options(-fcf-protection)
  endif()
  # Fortified calls need the optimiser: a Debug build would only warn.
  add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
  add_link_options(-Wl,-z,relro,-z,now)
endif()
