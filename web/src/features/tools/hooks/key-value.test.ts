// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { jsonToPairs, pairsToJson } from './key-value';

describe('rows and JSON', () => {
  it.each([
    [[{ key: '', value: 'x' }], ''],
    [
      [
        { key: '  ', value: 'x' },
        { key: '', value: '' },
      ],
      '',
    ],
    [
      [
        { key: 'a', value: '1' },
        { key: ' ', value: '2' },
      ],
      '{\n  "a": "1"\n}',
    ],
    [
      [
        { key: 'a', value: '1' },
        { key: 'a', value: '2' },
      ],
      '{\n  "a": "2"\n}',
    ],
    [[{ key: ' spaced ', value: 'v' }], '{\n  " spaced ": "v"\n}'],
  ])('pairsToJson(%o) is %j', (rows, text) => {
    expect(pairsToJson(rows)).toBe(text);
  });

  it.each([['[1,2]'], ['null'], ['not json'], ['"text"'], ['']])('jsonToPairs(%j) is one empty row', (text) => {
    expect(jsonToPairs(text)).toEqual([{ key: '', value: '' }]);
  });

  it('turns every value into text, in key order', () => {
    expect(jsonToPairs('{"a":1,"b":true,"c":"x","d":{"e":null}}')).toEqual([
      { key: 'a', value: '1' },
      { key: 'b', value: 'true' },
      { key: 'c', value: 'x' },
      { key: 'd', value: '{"e":null}' },
    ]);
  });
});
