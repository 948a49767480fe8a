// @vitest-environment node
// The kinds of files, the clutter that is never uploaded, and the folders a
// picked file sits in.
import { describe, expect, it } from 'vitest';
import { fileKind, isIgnoredPick, pickOf, type FileKind } from './picks';

describe('fileKind', () => {
  it.each<[string, string, FileKind]>([
    ['report.PDF', '', 'document'],
    ['x.HEIC', '', 'image'],
    ['a.bin', '', 'file'],
    ['voice', 'audio/ogg', 'audio'],
    ['clip.MKV', '', 'video'],
    ['notes.markdown', '', 'document'],
    ['song.flac', '', 'audio'],
    ['readme', 'text/plain', 'document'],
    ['scan', 'application/pdf', 'document'],
    // The media type decides before the extension does.
    ['photo.txt', 'image/png', 'image'],
    ['archive.tar', 'application/x-tar', 'file'],
    ['no-extension', '', 'file'],
  ])('%s (%s) is %s', (name, type, kind) => {
    expect(fileKind({ name, type })).toBe(kind);
  });
});

describe('ignored picks', () => {
  const pick = (name: string, path: string[] = []) => ({ file: new File(['x'], name), path });
  it.each<[string, ReturnType<typeof pick>, boolean]>([
    ['a dot file', pick('.DS_Store'), true],
    ['a file in a dot folder', pick('a.txt', ['repo', '.git']), true],
    ['a file in __MACOSX', pick('a.txt', ['__MACOSX']), true],
    ['Thumbs.db', pick('Thumbs.db', ['photos']), true],
    ['desktop.ini', pick('desktop.ini'), true],
    ['names are matched exactly', pick('thumbs.db'), false],
    ['a plain file in a folder', pick('a.txt', ['notes']), false],
  ])('%s', (_label, value, ignored) => {
    expect(isIgnoredPick(value)).toBe(ignored);
  });
});

describe('a picked file’s folders', () => {
  const picked = (relative: string) => {
    const file = new File(['x'], relative.split('/').pop() ?? '');
    Object.defineProperty(file, 'webkitRelativePath', { value: relative });
    return file;
  };
  it.each<[string, string[]]>([
    ['', []],
    ['Trip/a.png', ['Trip']],
    ['Trip/days/one/a.png', ['Trip', 'days', 'one']],
    ['Trip//days/a.png', ['Trip', 'days']],
  ])('"%s" sits in %j', (relative, path) => {
    expect(pickOf(picked(relative)).path).toEqual(path);
  });
});
