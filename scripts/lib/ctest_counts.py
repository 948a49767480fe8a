"""Counts a ctest run test by test: ctest_counts.py JUNIT RESULTS.

Prints "  failed: NAME" for each failed test, then "PASSED FAILED". An entry of a GoogleTest program
(one per suite, cmake/gtest_suites.cmake) counts the tests of the report it wrote to RESULTS; one that
failed without a failing test there (a crash, a timeout, a leak found at exit) fails as a whole, as does
one whose report is unreadable. Any other entry counts as one test.
"""
import os, sys
import xml.etree.ElementTree as ET

junit, results = sys.argv[1:]
passed, failed = 0, []
for entry in ET.parse(junit).iter("testcase"):
    name, status = entry.get("name"), entry.get("status")
    if status not in ("run", "fail"):
        continue
    report = os.path.join(results, name + ".xml")
    tests = None
    if os.path.exists(report):
        try:
            tests = list(ET.parse(report).iter("testcase"))
        except ET.ParseError:
            status = "fail"
    if tests is None:
        if status == "run":
            passed += 1
        else:
            failed.append(name)
        continue
    failures = [f"{t.get('classname')}.{t.get('name')}" for t in tests if t.find("failure") is not None]
    passed += sum(t.find("failure") is None and t.get("result") == "completed" for t in tests)
    if status == "fail" and not failures:
        failures = [f"{name} (the whole entry)"]
    failed += failures
for name in failed:
    print(f"  failed: {name}")
print(passed, len(failed))
