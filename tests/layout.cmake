# The tree's dependencies point one way (tests/layout_check.sh).
add_test(NAME LayoutCheck COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/layout_check.sh ${CMAKE_SOURCE_DIR})
