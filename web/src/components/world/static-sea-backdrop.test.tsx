// The 2D sea: a quiet layer on the page colour whose glows take the palette
// and whose fade follows the depth.
import { render } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { seaMasks, staticSeaGradients } from './sea-rules';
import { StaticSeaBackdrop } from './static-sea-backdrop';

/** A value as the page's style engine writes it back. */
function asWritten(property: string, value: string): string {
  const probe = document.createElement('div');
  probe.style.setProperty(property, value);
  return probe.style.getPropertyValue(property);
}

const layers = (container: HTMLElement) => {
  const outer = container.querySelector<HTMLElement>('[data-static-sea]')!;
  return { outer, inner: outer.querySelector<HTMLElement>('[data-sea-glow]')! };
};

describe('StaticSeaBackdrop', () => {
  it.each([
    ['world', undefined, { crest: '#FFB07A', pole: '#FF6D00', accent: '#FF8C42' }],
    [
      'far',
      { crest: '#00ff00', pole: '#008800', accent: '#00ff88' },
      { crest: '#00ff00', pole: '#008800', accent: '#00ff88' },
    ],
  ] as const)('at depth %s draws %j under its fade', (depth, palette, colours) => {
    const { container } = render(<StaticSeaBackdrop depth={depth} palette={palette} />);
    const { outer, inner } = layers(container);
    expect(outer).toHaveAttribute('aria-hidden', 'true');
    expect(outer).toHaveAttribute('data-static-sea', depth);
    expect(outer.style.pointerEvents).toBe('none');
    expect(outer.style.background).toBe('rgb(5, 5, 6)');
    expect(inner.style.opacity).toBe('0.72');
    expect(inner.style.getPropertyValue('mask-image')).toMatch(/^radial-gradient\(130% 88% at 50% 108%/);
    expect(inner.style.getPropertyValue('mask-image')).toBe(asWritten('mask-image', seaMasks[depth]));
    expect(inner.style.getPropertyValue('background-image')).toBe(
      asWritten('background-image', staticSeaGradients(colours)),
    );
  });

  it('is the world’s depth by default', () => {
    const { container } = render(<StaticSeaBackdrop />);
    expect(layers(container).outer).toHaveAttribute('data-static-sea', 'world');
  });
});
