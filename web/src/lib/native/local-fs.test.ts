// Local reads, outside the desktop shell and inside it (a fake host answers).
import { afterAll, beforeAll, describe, expect, it, vi } from 'vitest';
import { HostError, installFakeBridge, type FakeBridge } from '../../test/fake-bridge';
import * as outside from './local-fs';

describe('local reads outside the desktop shell', () => {
  it.each([
    ['local_read_dir', () => outside.readDir('/tmp')],
    ['local_read_text_file', () => outside.readTextFile('/tmp/a.txt')],
    ['local_read_file_base64', () => outside.readFile('/tmp/a.pdf')],
  ])('reject %s with the desktop-app message', async (cmd, call) => {
    await expect(call()).rejects.toThrow(`Filesystem access requires the desktop app (${cmd}).`);
  });
});

describe('local reads inside the desktop shell', () => {
  let host: FakeBridge;
  let inside: typeof import('./local-fs');
  const files: Record<string, string> = {};

  beforeAll(async () => {
    host = installFakeBridge();
    host.handle('local_read_file_base64', ({ path }) => {
      const bytes = files[String(path)];
      if (bytes === undefined) throw new HostError('That file is outside the folders you allowed.');
      return btoa(bytes);
    });
    host.handle('local_read_dir', () => [
      { name: 'a.md', isDirectory: false, isFile: true, isSymlink: false, size: 2, modified: 5 },
    ]);
    host.handle('local_read_text_file', () => 'héllo');
    vi.resetModules();
    inside = await import('./local-fs');
  });
  afterAll(() => host.remove());

  it.each([
    ['an empty file', '', []],
    ['bytes above 127', '\u0000\u007f\u0080\u00ff', [0, 127, 128, 255]],
  ])('readFile of %s answers its bytes unchanged', async (_name, binary, expected) => {
    files['/f'] = binary;
    const bytes = await inside.readFile('/f');
    expect(bytes).toBeInstanceOf(Uint8Array);
    expect([...bytes]).toEqual(expected);
  });

  it('passes a refusal through unchanged and sends only the path', async () => {
    await expect(inside.readFile('/elsewhere')).rejects.toBe('That file is outside the folders you allowed.');
    await expect(inside.readDir('/d')).resolves.toEqual([
      { name: 'a.md', isDirectory: false, isFile: true, isSymlink: false, size: 2, modified: 5 },
    ]);
    await expect(inside.readTextFile('/d/a.md')).resolves.toBe('héllo');
    expect(host.calls.map((c) => [c.cmd, c.args])).toEqual([
      ['local_read_file_base64', { path: '/f' }],
      ['local_read_file_base64', { path: '/f' }],
      ['local_read_file_base64', { path: '/elsewhere' }],
      ['local_read_dir', { path: '/d' }],
      ['local_read_text_file', { path: '/d/a.md' }],
    ]);
  });
});
