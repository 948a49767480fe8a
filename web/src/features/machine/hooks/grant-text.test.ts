// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { grantSummary, grantTarget, machineAccessSummary } from './grant-text';

describe('grantSummary', () => {
  const cases: [string, Parameters<typeof grantSummary>, string][] = [
    [
      'an app with an action',
      ['app', 'Sketchbook', 'click in Sketchbook', 'Pax', 'com.example.sketchbook'],
      'Pax wants to control Sketchbook — to click in Sketchbook.',
    ],
    ['an app without an action or actor', ['app', 'Foo', '', '', 'com.x.Foo'], 'A companion wants to control Foo.'],
    ['an unknown kind reads as an app', ['gadget', 'Foo', null, 'Pax', 'com.x.Foo'], 'Pax wants to control Foo.'],
    [
      'the calendar',
      ['app', 'Calendar', 'add an event', 'Pax', 'com.apple.iCal'],
      'Pax wants to control Calendar — to add an event. macOS will also ask about your calendar — allow that prompt too.',
    ],
    [
      'the calendar id in another case is another app',
      ['app', 'Calendar', '', 'Pax', 'com.apple.ical'],
      'Pax wants to control Calendar.',
    ],
    [
      'a folder',
      ['folder', 'Reports', 'save report.pdf', 'Juno', ''],
      'Juno wants access to the folder Reports — to save report.pdf.',
    ],
    [
      'Accessibility',
      ['accessibility', 'Accessibility', 'click on this Mac', 'Juno', ''],
      'Juno needs macOS Accessibility turned on for Olvy OS — to click on this Mac.',
    ],
    [
      'Screen Recording',
      ['screen_recording', 'Screen Recording', undefined, undefined, undefined],
      'A companion needs macOS Screen Recording turned on for Olvy OS.',
    ],
    [
      'pairing',
      ['pairing', 'Chrome', 'read the page', 'Juno', 'com.google.chrome'],
      'Juno wants to use Chrome — connect the Olvy OS extension — to read the page.',
    ],
  ];
  it.each(cases)('%s', (_label, args, expected) => {
    expect(grantSummary(...args)).toBe(expected);
  });
});

describe('grantTarget', () => {
  it.each([
    ['folder', 'Reports', 'the folder Reports'],
    ['accessibility', 'whatever', 'macOS Accessibility for Olvy OS'],
    ['screen_recording', '', 'macOS Screen Recording for Olvy OS'],
    ['app', 'Sketchbook', 'Sketchbook'],
    ['app', '', 'this app'],
  ])('%s %j', (kind, name, expected) => {
    expect(grantTarget(kind, name)).toBe(expected);
  });
});

describe('machineAccessSummary', () => {
  it.each([
    [
      ['switch', 'companion'],
      '  check the build  ',
      'Juno wants to see and act on this Mac — to check the build. Machine access is off for this workspace.',
    ],
    [['companion'], '   ', 'Juno wants to see and act on this Mac.'],
    [['companion'], null, 'Juno wants to see and act on this Mac.'],
    [['switch'], undefined, 'Juno wants to see and act on this Mac. Machine access is off for this workspace.'],
  ] as const)('%j with reason %j', (needs, reason, expected) => {
    expect(machineAccessSummary('Juno', needs, reason, 'this Mac')).toBe(expected);
  });
});
