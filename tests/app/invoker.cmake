# BInvoker: its target rules and what Invoke sends (a looper runs, so label
# window like the other threaded tests).
add_executable(app_invoker_test InvokerTest.cpp)
target_link_libraries(app_invoker_test PRIVATE be GTest::gtest_main)
tolm_warnings(app_invoker_test)
gtest_discover_tests(app_invoker_test PROPERTIES LABELS window TIMEOUT 120)
