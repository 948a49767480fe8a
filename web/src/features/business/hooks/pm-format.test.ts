// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { breakLines, contactHref, displayName, initialOf, money, moneyLoose, shownRows } from './pm-format';

describe('business display rules', () => {
  it.each([
    [1234.5, '$1,234.50', '$1,234.5'],
    [1500, '$1,500.00', '$1,500'],
    [-50, '-$50.00', '-$50'],
    [0, '$0.00', '$0'],
    [undefined, '—', '—'],
    [Number.NaN, '—', '—'],
    ['12', '—', '—'],
  ])('money of %s reads %s, and without forced decimals %s', (value, fixed, loose) => {
    expect(money(value)).toBe(fixed);
    expect(moneyLoose(value)).toBe(loose);
  });

  it('leaves out labelled rows that are missing, empty or false, and keeps 0 and "No"', () => {
    const rows = shownRows([
      ['Missing', undefined],
      ['Null', null],
      ['Empty', ''],
      ['False', false],
      ['Zero', 0],
      ['No', 'No'],
    ]);
    expect(rows.map(([label]) => label)).toEqual(['Zero', 'No']);
  });

  it.each([
    ['a<br/>b<BR>c', ['a', 'b<BR>c']],
    ['a<br>b<br />c<br / >d', ['a', 'b', 'c', 'd']],
    ['<img src=x onerror=alert(1)>', ['<img src=x onerror=alert(1)>']],
    ['plain', ['plain']],
  ])('splits %j at lower-case line-break tags only', (text, lines) => {
    expect(breakLines(text)).toEqual(lines);
  });

  it.each([
    ['mailto', 'a@b.co?bcc=x@y.z', 'mailto:a@b.co%3Fbcc=x@y.z'],
    ['mailto', 'a@b.co&body=hi#x', 'mailto:a@b.co%26body=hi%23x'],
    ['mailto', 'a@b.co\r\nBcc: x@y.z', 'mailto:a@b.co%0D%0ABcc: x@y.z'],
    ['tel', '+1 (555) 010-0100', 'tel:+1 (555) 010-0100'],
    ['sms', '+13125550555', 'sms:+13125550555'],
  ] as const)('a %s link of %j is %j', (scheme, value, href) => {
    expect(contactHref(scheme, value)).toBe(href);
  });

  it.each([
    ['  Rita  ', 'Rita', 'R'],
    ['   ', 'Unknown', '?'],
    ['', 'Unknown', '?'],
    [undefined, 'Unknown', '?'],
    ['élan', 'élan', 'É'],
  ])('the name %j shows as %j with the initial %j', (name, shown, initial) => {
    expect(displayName(name)).toBe(shown);
    expect(initialOf(name)).toBe(initial);
  });
});
