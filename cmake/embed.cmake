# embed.cmake -- gobrun_embed_resources(TARGET [ICON]): the splash picture and the window icon
# compiled into TARGET as a table (written by resources/embed.cmake), with the os::FindResource that
# looks names up in it. For back ends without resources of the system's own. ICON, the file that
# becomes MAINICON, is the 64-pixel PNG unless named (the desktop takes the icon file of every size).
function(gobrun_embed_resources target)
  set(root ${PROJECT_SOURCE_DIR})
  set(out ${CMAKE_CURRENT_BINARY_DIR}/embedded_resources.cpp)
  set(icon ${root}/resources/icons/gobrun-64.png)
  if(ARGC GREATER 1)
    set(icon ${ARGV1})
  endif()
  set(splash ${root}/resources/splash.png)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DOUT=${out} "-DRESOURCES=SPLASH_IMG=${splash}|MAINICON=${icon}"
      -P ${root}/resources/embed.cmake
    DEPENDS ${root}/resources/embed.cmake ${splash} ${icon}
    VERBATIM)
  target_sources(${target} PRIVATE ${out} ${root}/resources/find_resource.cpp)
endfunction()
