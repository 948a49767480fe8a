// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { artifactMetaLine, artifactPreview, artifactWindowTitle, canShare, fileCardLine } from './artifact-rules';
import { filedLine, reportCompanions, tasksHeading, whenText } from './report-rules';
import { webAddress } from '../../../lib/safe-links';

const file = (fields: Record<string, unknown>) => ({
  id: 'a',
  artifact_type: 'file',
  content_url: 'https://files.test/a',
  ...fields,
});

describe('which preview an artifact gets', () => {
  it.each([
    ['a knowledge entry', { artifact_type: 'knowledge_entry' }, { kind: 'entry' }],
    [
      'a clean text file',
      file({ scan_status: 'clean', mime_type: 'text/plain' }),
      { kind: 'text', url: 'https://files.test/a' },
    ],
    ['JSON', file({ mime_type: 'application/json' }), { kind: 'text', url: 'https://files.test/a' }],
    ['an image', file({ mime_type: 'image/png' }), { kind: 'image', url: 'https://files.test/a' }],
    // The frame policy admits no content address: a PDF is the file card with "Open file".
    ['a PDF', file({ mime_type: 'application/pdf' }), { kind: 'card', reason: null, url: 'https://files.test/a' }],
    [
      'another type',
      file({ mime_type: 'application/zip' }),
      { kind: 'card', reason: null, url: 'https://files.test/a' },
    ],
    [
      'a file still scanning',
      file({ scan_status: 'scanning', mime_type: 'text/plain' }),
      { kind: 'card', reason: 'Still scanning this file — check back in a moment.', url: null },
    ],
    [
      'an infected file',
      file({ scan_status: 'infected' }),
      { kind: 'card', reason: "This file failed a security scan and can't be opened.", url: null },
    ],
    [
      'a file that could not be scanned',
      file({ scan_status: 'scan_failed' }),
      { kind: 'card', reason: "This file couldn't be scanned and can't be opened.", url: null },
    ],
    [
      'another scan status',
      file({ scan_status: 'quarantined' }),
      { kind: 'card', reason: "This file isn't available to preview.", url: null },
    ],
    [
      'a file without an address',
      file({ content_url: null, mime_type: 'text/plain' }),
      { kind: 'card', reason: "This file isn't available to preview.", url: null },
    ],
    [
      'a file whose address is a script',
      file({ content_url: 'javascript:alert(1)', mime_type: 'text/plain' }),
      { kind: 'card', reason: "This file isn't available to preview.", url: null },
    ],
    [
      'another kind of artifact',
      { id: 'a', artifact_type: 'chart' },
      { kind: 'card', reason: "This kind of artifact can't be previewed yet.", url: null },
    ],
  ])('%s', (_label, artifact, preview) => {
    expect(artifactPreview(artifact)).toEqual(preview);
  });

  it('accepts only web addresses for loading', () => {
    expect(webAddress('http://127.0.0.1:8420/x')).toBe('http://127.0.0.1:8420/x');
    expect(webAddress('file:///etc/passwd')).toBeNull();
    expect(webAddress('not an address')).toBeNull();
  });
});

describe('the window header', () => {
  it.each([
    [
      'an entry',
      { artifact_type: 'knowledge_entry', word_count: 1200, updated_at: 'x', created_at: 'y' },
      '1,200 words',
    ],
    ['an entry without a count or time', { artifact_type: 'knowledge_entry' }, ''],
    ['a file', { artifact_type: 'file', mime_type: 'text/plain', size_bytes: 1536 }, 'text/plain · 1.5 KB'],
    ['a file without a size', { artifact_type: 'file', mime_type: 'image/png' }, 'image/png'],
  ])('the meta line of %s', (_label, artifact, line) => {
    expect(artifactMetaLine(artifact)).toBe(line);
  });

  it('puts the last change of an entry after its words', () => {
    const line = artifactMetaLine({
      artifact_type: 'knowledge_entry',
      word_count: 3,
      updated_at: '2030-04-20T08:05:00Z',
    });
    expect(line).toMatch(/^3 words · Apr 20, \d{1,2}:05 (AM|PM)$/);
  });

  it.each([
    [undefined, undefined, 'Loading…'],
    [undefined, 'Juno', "Juno's update"],
    [{ id: 'a', title: 'notes.txt' }, 'Juno', 'notes.txt'],
  ])('the title of %j asked by %s is %s', (artifact, companion, title) => {
    expect(artifactWindowTitle(artifact, companion)).toBe(title);
  });

  it('offers no sharing for images', () => {
    expect(canShare({ mime_type: 'image/png' })).toBe(false);
    expect(canShare({ mime_type: 'text/plain' })).toBe(true);
  });

  it('names the file card "File" without type or size', () => {
    expect(fileCardLine({})).toBe('File');
    expect(fileCardLine({ mime_type: 'application/pdf', size_bytes: 10 })).toBe('application/pdf · 10 B');
  });
});

describe('a work report', () => {
  const task = (name: unknown) => ({ id: String(name), helper_name: name });
  it.each([
    ['no tasks', [], 'Olvy', 'Done'],
    ['one task', [task('Juno')], 'Juno', 'Done'],
    [
      'tasks by two, one twice, one unnamed',
      [task('Juno'), task('Pax'), task('Juno'), task('')],
      'Juno, Pax, Olvy',
      '4 tasks',
    ],
  ])('with %s lists %s under %s', (_label, tasks, companions, heading) => {
    expect(reportCompanions({ tasks })).toBe(companions);
    expect(tasksHeading({ tasks })).toBe(heading);
  });

  it('reads "Running" while open, else the time since it was finalised or created', () => {
    const now = Date.parse('2030-04-20T10:00:00Z');
    expect(whenText({ is_open: true, finalized_at: '2030-04-20T09:00:00Z' }, now)).toBe('Running');
    expect(
      whenText({ is_open: false, finalized_at: '2030-04-20T09:00:00Z', created_at: '2030-04-18T09:00:00Z' }, now),
    ).toBe('1h ago');
    expect(whenText({ created_at: '2030-04-18T09:00:00Z' }, now)).toBe('2d ago');
  });

  it('is filed, and finalized once finished', () => {
    expect(filedLine({ created_at: '2030-04-20T08:05:00Z' })).toMatch(/^Filed Apr 20, \d{1,2}:05 (AM|PM)$/);
    expect(filedLine({ created_at: '2030-04-20T08:05:00Z', finalized_at: '2030-04-20T09:10:00Z' })).toMatch(
      /^Filed Apr 20, .+ · finalized Apr 20, \d{1,2}:10 (AM|PM)$/,
    );
  });
});
