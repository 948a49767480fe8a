import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { beforeEach, describe, expect, it } from 'vitest';
import { graphicsStore, resetGraphicsStore } from '../../../stores/graphics-store';
import { RenderQualityBlock } from './render-quality';

const chosen = () =>
  screen
    .getAllByRole('radio')
    .filter((option) => option.getAttribute('aria-checked') === 'true')
    .map((option) => option.textContent);

beforeEach(() => resetGraphicsStore());

describe('render quality', () => {
  it('applies "Low" and says what it means', async () => {
    render(<RenderQualityBlock />);
    await userEvent.click(screen.getByRole('radio', { name: 'Low' }));
    expect(chosen()).toEqual(['Low']);
    expect(screen.getByText('Resolution ×1 · particles at 50%')).toBeInTheDocument();
    expect(graphicsStore.getState().particleDensity).toBe(0.5);
  });

  it.each([
    [1.5, 0.75, ['Medium'], false],
    [1.5, 0.5, [], true],
  ])('at ×%d with %d of the particles shows %j', (resolution, density, options, custom) => {
    graphicsStore.setState({ resolution, particleDensity: density });
    render(<RenderQualityBlock />);
    expect(chosen()).toEqual(options);
    expect(screen.queryByText('Custom') !== null).toBe(custom);
  });

  it('turns the bloom off', async () => {
    render(<RenderQualityBlock />);
    await userEvent.click(screen.getByRole('switch', { name: 'Bloom glow' }));
    expect(graphicsStore.getState().bloomEnabled).toBe(false);
  });
});
