// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { ApiError } from '../../../lib/cloud/api-error';
import {
  errorDetail,
  failureClass,
  FileReadError,
  joinSentences,
  READ_REFUSED_ADVICE,
  uploadErrorText,
  uploadFailureLine,
} from './upload-failures';

const long = 'x'.repeat(300);
const cut = `${'x'.repeat(120)}…`;

describe('uploadErrorText', () => {
  it.each([
    [
      "the host's refusal, whose own stop is not doubled",
      new FileReadError(new Error('Access denied: that path is outside the folders you granted.')),
      `Couldn't read the file from disk — Access denied: that path is outside the folders you granted. ${READ_REFUSED_ADVICE}`,
    ],
    [
      'a refusal without a stop of its own',
      new FileReadError(new Error('Access denied: /etc/passwd is outside the granted folders')),
      `Couldn't read the file from disk — Access denied: /etc/passwd is outside the granted folders. ${READ_REFUSED_ADVICE}`,
    ],
    [
      'a refusal cut to the detail limit',
      new FileReadError(`Access denied: ${long}`),
      `Couldn't read the file from disk — ${`Access denied: ${long}`.slice(0, 120)}… ${READ_REFUSED_ADVICE}`,
    ],
    [
      'a failed read of a text, with no advice that would not help',
      new FileReadError('  no\n\tsuch file '),
      "Couldn't read the file from disk — no such file",
    ],
    [
      'a file too large to read',
      new FileReadError(new Error('File is too large to read (60.0 MB; limit is 50 MB).')),
      "Couldn't read the file from disk — File is too large to read (60.0 MB; limit is 50 MB).",
    ],
    ['401, even with a detail', new ApiError(401, '{"detail":"Token expired"}'), 'Session expired — sign in again'],
    ['413, even with a detail', new ApiError(413, '{"detail":"Entity too large"}'), 'File too large (50MB max)'],
    ['500 with a JSON detail', new ApiError(500, '{"detail":"Quota reached"}'), 'Quota reached'],
    [
      '400 with a detail object',
      new ApiError(400, '{"detail":{"code":"bad_type","message":"Not a type we take"}}'),
      'Not a type we take',
    ],
    ['500 without a body', new ApiError(500, ''), 'Upload failed (500)'],
    ['502 with a text body', new ApiError(502, 'Bad Gateway'), 'Upload failed (502)'],
    ['a long cloud detail, held to the chip', new ApiError(500, JSON.stringify({ detail: long })), cut],
    [
      'fetch that never reached',
      new TypeError('Failed to fetch'),
      "Couldn't reach Olvy's server — check your connection",
    ],
    ['another browser', new TypeError('Load failed'), "Couldn't reach Olvy's server — check your connection"],
    [
      'a request library',
      new TypeError('Network request failed'),
      "Couldn't reach Olvy's server — check your connection",
    ],
    [
      'a third browser',
      new TypeError('NetworkError when attempting to fetch resource.'),
      "Couldn't reach Olvy's server — check your connection",
    ],
    [
      'a type error of the code',
      new TypeError('x is not a function'),
      "Couldn't prepare the file — x is not a function",
    ],
    ['an Error "bad"', new Error('bad'), "Couldn't prepare the file — bad"],
    [
      'a network word outside a type error',
      new Error('Failed to fetch'),
      "Couldn't prepare the file — Failed to fetch",
    ],
    ['a text thrown', 'disk on fire', "Couldn't prepare the file — disk on fire"],
    ['null', null, "Couldn't prepare the file — null"],
    ['a blank message', new Error(' \n '), "Couldn't prepare the file — no further detail"],
    ['a 300-character message', new Error(long), `Couldn't prepare the file — ${cut}`],
  ])('%s', (_label, error, text) => {
    expect(uploadErrorText(error)).toBe(text);
  });
});

describe('joinSentences', () => {
  it.each([
    ['It failed.', 'Try again.', 'It failed. Try again.'],
    ['It failed', 'Try again.', 'It failed. Try again.'],
    ['It failed!  ', 'Try again.', 'It failed! Try again.'],
    ['Cut short…', 'Try again.', 'Cut short… Try again.'],
    ['  ', 'Try again.', 'Try again.'],
  ])('%j and %j', (first, second, joined) => {
    expect(joinSentences(first, second)).toBe(joined);
  });
});

describe('failure classes and details', () => {
  it.each([
    [new FileReadError(new Error('gone')), 'file-read'],
    [new ApiError(413, ''), 'server'],
    [new TypeError('FAILED TO FETCH'), 'transport'],
    [new TypeError('load failed'), 'transport'],
    [new TypeError('Cannot read properties of undefined'), 'prepare'],
    [new DOMException('Upload aborted', 'AbortError'), 'prepare'],
    [undefined, 'prepare'],
  ])('%s is of class %s', (error, expected) => {
    expect(failureClass(error)).toBe(expected);
  });

  it.each([
    ['white space collapsed and trimmed', new Error('  a \n\n b\t c  '), 'a b c'],
    ['exactly the limit, kept whole', new Error('y'.repeat(120)), 'y'.repeat(120)],
    ['over the limit', new Error(long), cut],
    ['empty', new Error(''), 'no further detail'],
    ['a read failure gives its cause', new FileReadError(new Error('Permission denied')), 'Permission denied'],
    ['a number in its text form', 42, '42'],
    ['an object in its text form', { toString: () => 'odd thing' }, 'odd thing'],
  ])('the detail of %s', (_label, error, expected) => {
    expect(errorDetail(error)).toBe(expected);
  });
});

describe('the log line of a failed upload', () => {
  it.each([
    [
      'a dialog file never read',
      ['dialog', 'notes.md', null, new FileReadError(new Error('No such file'))] as const,
      'upload failed path=dialog class=file-read file="notes.md" bytes=unknown error=FileReadError: No such file',
    ],
    [
      'a refused dialog upload',
      ['dialog', 'big.pdf', 52_428_801, new ApiError(413, 'Payload Too Large')] as const,
      'upload failed path=dialog class=server file="big.pdf" bytes=52428801 error=ApiError: API 413: Payload Too Large',
    ],
    [
      'a dropped file that never reached',
      ['drag-drop', 'a.txt', 5, new TypeError('Failed to fetch')] as const,
      'upload failed path=drag-drop class=transport file="a.txt" bytes=5 error=TypeError: Failed to fetch',
    ],
    [
      'a text thrown from the input',
      ['browser-input', 'b.csv', 0, 'broken'] as const,
      'upload failed path=browser-input class=prepare file="b.csv" bytes=0 error=string: broken',
    ],
    [
      'null thrown',
      ['drag-drop', 'c.txt', 1, null] as const,
      'upload failed path=drag-drop class=prepare file="c.txt" bytes=1 error=null: null',
    ],
    [
      'a long message, cut as in the chip',
      ['drag-drop', 'd.txt', 2, new Error(long)] as const,
      `upload failed path=drag-drop class=prepare file="d.txt" bytes=2 error=Error: ${cut}`,
    ],
    [
      'a name that tries to add fields',
      ['drag-drop', 'x" class=server bytes=9\n.txt', 3, new Error('e')] as const,
      'upload failed path=drag-drop class=prepare file="x\\" class=server bytes=9\\n.txt" bytes=3 error=Error: e',
    ],
  ])('%s', (_label, [path, name, size, error], line) => {
    expect(uploadFailureLine(path, name, size, error)).toBe(line);
  });
});
