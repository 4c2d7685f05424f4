# The processor's engine: Unicorn 2.1.4 or later, which lets the machine tell the engine which
# pages hold code (with 2.0.1 every memory write takes a slow path). scripts/install-deps
# unpacks Debian's build into the folder below when the system has none as new; it is looked
# at first.
set(ZEL_UNICORN_PREFIX "$ENV{HOME}/.cache/zel/unicorn" CACHE PATH
  "Where scripts/install-deps puts the processor's library")
if(DEFINED ENV{ZEL_UNICORN_PREFIX})
  set(ZEL_UNICORN_PREFIX "$ENV{ZEL_UNICORN_PREFIX}")
elseif(DEFINED ENV{XDG_CACHE_HOME})
  set(ZEL_UNICORN_PREFIX "$ENV{XDG_CACHE_HOME}/zel/unicorn")
endif()
find_package(PkgConfig REQUIRED)
set(ENV{PKG_CONFIG_PATH} "${ZEL_UNICORN_PREFIX}/lib/pkgconfig:$ENV{PKG_CONFIG_PATH}")
# A build folder configured before the library moved here may still name the system's older
# shared one, whose functions would then run under the newer headers: it is looked up afresh.
unset(pkgcfg_lib_UNICORN_unicorn CACHE)
pkg_check_modules(UNICORN REQUIRED IMPORTED_TARGET unicorn>=2.1.4)
# Debian's static library is built with a newer assembler, which marks even a PUSH of a
# function's address through the GOT as one the linker may relax; Debian 12's linker turns
# that PUSH into a CALL, and the engine then calls itself until the stack runs out (an x87
# load of a quadword, to name one). Without relaxation the code is linked as it was built.
set_property(TARGET PkgConfig::UNICORN APPEND PROPERTY INTERFACE_LINK_OPTIONS "LINKER:--no-relax")
