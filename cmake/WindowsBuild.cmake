# The Windows cross build's libraries: everything the Linux build takes from
# Debian's packages comes from the prefix scripts/windows-deps.sh builds
# (PELLORA_WINDOWS_PREFIX), under the target names the Linux build uses, so
# src/ is the same for both. All are static but OpenAL Soft (OpenAL32.dll).
if(NOT PELLORA_WINDOWS_PREFIX OR NOT EXISTS ${PELLORA_WINDOWS_PREFIX}/.complete)
    message(FATAL_ERROR "PELLORA_WINDOWS_PREFIX must name the libraries scripts/windows-deps.sh "
        "built (it prints their folder)")
endif()
set(prefix ${PELLORA_WINDOWS_PREFIX})

# Windows headers: no min/max macros, no old socket header, Windows 7 and
# later; the C library's printf family as C99 has it (%zu, %lld), as on Linux.
add_compile_definitions(NOMINMAX WIN32_LEAN_AND_MEAN _WIN32_WINNT=0x0601 UNICODE _UNICODE
    __USE_MINGW_ANSI_STDIO=1)

# pellora_windows_library(TARGET LIBRARY [INCLUDE dir] [DEFINES ...] [LINKS ...])
function(pellora_windows_library target library)
    cmake_parse_arguments(L "" "INCLUDE" "DEFINES;LINKS" ${ARGN})
    # A new prefix (other versions or recipe) is searched again, not the old one's files.
    if(${target}_file AND NOT ${target}_file MATCHES "^${prefix}/")
        unset(${target}_file CACHE)
    endif()
    find_library(${target}_file NAMES ${library} PATHS ${prefix}/lib NO_DEFAULT_PATH REQUIRED)
    if(NOT L_INCLUDE)
        set(L_INCLUDE ${prefix}/include)
    endif()
    add_library(${target} UNKNOWN IMPORTED)
    set_target_properties(${target} PROPERTIES
        IMPORTED_LOCATION ${${target}_file}
        INTERFACE_INCLUDE_DIRECTORIES "${L_INCLUDE}"
        INTERFACE_COMPILE_DEFINITIONS "${L_DEFINES}"
        INTERFACE_LINK_LIBRARIES "${L_LINKS}")
endfunction()

pellora_windows_library(ZLIB::ZLIB libz.a)
pellora_windows_library(PkgConfig::LUAJIT libluajit-5.1.a INCLUDE ${prefix}/include/luajit-2.1)
pellora_windows_library(EXPAT::EXPAT libexpat.a DEFINES XML_STATIC)
pellora_windows_library(JPEG::JPEG libjpeg.a)
pellora_windows_library(PNG::PNG libpng16.a LINKS ZLIB::ZLIB)
pellora_windows_library(Ogg::ogg libogg.a)
pellora_windows_library(Vorbis::vorbis libvorbis.a LINKS Ogg::ogg)
pellora_windows_library(PkgConfig::VORBISFILE libvorbisfile.a LINKS Vorbis::vorbis)
pellora_windows_library(box2d::box2d libbox2d.a)
pellora_windows_library(GLEW::GLEW libglew32.a DEFINES GLEW_STATIC LINKS opengl32)
pellora_windows_library(minizip::minizip libminizip.a LINKS ZLIB::ZLIB)
pellora_windows_library(assimp::assimp libassimp.a LINKS minizip::minizip ZLIB::ZLIB)
pellora_windows_library(OpenAL::OpenAL libOpenAL32.dll.a)
set(PELLORA_OPENAL_DLL ${prefix}/bin/OpenAL32.dll)

add_library(OpenGL::GL INTERFACE IMPORTED)
set_target_properties(OpenGL::GL PROPERTIES INTERFACE_LINK_LIBRARIES opengl32)

# SDL2's own package file (SDL2::SDL2 over its static library) knows the
# system libraries that needs.
if(SDL2_DIR AND NOT SDL2_DIR MATCHES "^${prefix}/")
    unset(SDL2_DIR CACHE)
endif()
find_package(SDL2 CONFIG REQUIRED PATHS ${prefix} NO_DEFAULT_PATH)
