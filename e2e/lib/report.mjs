// A node:test reporter that writes {"passed": N, "failed": N} once the run ends.
// A suite that fails on its own (a broken hook) while none of its tests is
// counted as failed still counts as one failure.
export default async function* report(source) {
  let passed = 0;
  let failed = 0;
  let suiteFailures = 0;
  for await (const event of source) {
    if (event.type !== 'test:pass' && event.type !== 'test:fail') continue;
    const details = event.data.details ?? {};
    if (details.type === 'suite') {
      if (event.type === 'test:fail' && details.error?.failureType !== 'subtestsFailed') suiteFailures += 1;
      continue;
    }
    if (event.type === 'test:pass' && !event.data.skip && !event.data.todo) passed += 1;
    if (event.type === 'test:fail') failed += 1;
  }
  if (failed === 0) failed = suiteFailures;
  yield `${JSON.stringify({ passed, failed })}\n`;
}
