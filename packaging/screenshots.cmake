# The README's pictures: `cmake --build <linux build> --target halvane_screenshots`
# writes docs/images/halvane-saver.png and halvane-dialog.png (Xvfb, about a minute).
if(TARGET Halvane AND TARGET halvane_d3d9)
    add_custom_target(halvane_screenshots
        COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/screenshots.sh $<TARGET_FILE:Halvane>
                ${CMAKE_SOURCE_DIR}/docs/images
        DEPENDS Halvane halvane_d3d9
        USES_TERMINAL VERBATIM)
endif()
