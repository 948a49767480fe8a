// @vitest-environment node
// Some theme variables hold bare HSL triples ("26 100% 50%") for the utility
// framework to wrap; used on their own as a colour they are invalid, and the
// browser silently drops the declaration.
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join, relative } from 'node:path';
import { describe, expect, it } from 'vitest';
import { bareTripleUses, tripleVariables } from './test/hsl-triples';

// The suite runs from the package folder.
const srcDir = join(process.cwd(), 'src');

function sourceFiles(dir: string): string[] {
  return readdirSync(dir).flatMap((name) => {
    const path = join(dir, name);
    if (statSync(path).isDirectory()) return sourceFiles(path);
    return /\.(css|tsx?)$/.test(name) && !/\.test\.tsx?$/.test(name) ? [path] : [];
  });
}

describe('HSL-triple theme variables', () => {
  it('finds bare uses and lets wrapped ones pass', () => {
    const triples = tripleVariables(':root { --accent: 26 100% 50%; --tx: rgba(1, 2, 3, 0.5); --ring: 26 100% 50% }');
    expect([...triples].sort()).toEqual(['accent', 'ring']);
    expect(
      bareTripleUses(
        [
          'a { color: var(--accent); }',
          'b { color: hsl(var(--accent)); border-color: hsl(var(--ring) / 0.4); }',
          "c { color: var(--tx); } const x = 'var( --ring , red)';",
        ].join('\n'),
        triples,
      ),
    ).toEqual([
      { line: 1, use: 'var(--accent)' },
      { line: 3, use: 'var( --ring , red)' },
    ]);
  });

  it('are never used bare anywhere in the interface', () => {
    const triples = tripleVariables(readFileSync(join(srcDir, 'styles.css'), 'utf8'));
    expect(triples.size).toBeGreaterThan(0);
    const found = sourceFiles(srcDir).flatMap((path) =>
      bareTripleUses(readFileSync(path, 'utf8'), triples).map(
        ({ line, use }) => `${relative(srcDir, path)}:${line}: ${use}`,
      ),
    );
    expect(found).toEqual([]);
  });
});
