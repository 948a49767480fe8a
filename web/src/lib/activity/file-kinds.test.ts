// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { fileColour, fileExtension, fileKind } from './file-kinds';

describe('file kinds', () => {
  it.each([
    ['Report.PDF', 'document', '#ef4444'],
    ['notes', 'file', '#FF6D00'],
    ['a.tar.GZ', 'file', '#FF6D00'],
    ['x.ogg', 'audio', '#FF6D00'],
    ['y.scss', 'code', '#FF6D00'],
    ['letter.docx', 'document', '#4285F4'],
    ['deck.ppt', 'presentation', '#e8590c'],
    ['main.rs', 'code', '#a78bfa'],
    ['config.ini', 'code', '#FF6D00'],
    ['sheet.numbers', 'spreadsheet', '#10b981'],
    ['logo.ico', 'image', '#FF6D00'],
    ['photo.JPEG', 'image', '#f59e0b'],
    ['clip.webm', 'video', '#f59e0b'],
    ['song.flac', 'audio', '#e91e63'],
    ['.env', 'code', '#FF6D00'],
    ['archive.', 'file', '#FF6D00'],
  ])('%s is a %s file in %s', (name, kind, colour) => {
    expect([fileKind(name), fileColour(name)]).toEqual([kind, colour]);
  });

  it.each([
    ['a.tar.GZ', 'gz'],
    ['notes', ''],
    ['dir.v2/readme', 'v2/readme'],
  ])('takes the text after the last dot of %s', (name, extension) => {
    expect(fileExtension(name)).toBe(extension);
  });
});
