import { render, screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { Button, Card, Field, GlowButton, GlyphButton } from './index';

describe('Field', () => {
  it('names its input by the label and announces its error with it', () => {
    render(<Field label="Email" type="email" error="Enter an e-mail address." />);
    const input = screen.getByLabelText('Email');
    expect(input).toHaveAttribute('type', 'email');
    expect(input).toBeInvalid();
    expect(input).toHaveAccessibleDescription('Enter an e-mail address.');
  });

  it('shows no error text and is valid while there is no error', () => {
    render(<Field label="Email" error={null} />);
    const input = screen.getByLabelText('Email');
    expect(input).not.toBeInvalid();
    expect(input).not.toHaveAttribute('aria-describedby');
  });
});

describe('Button', () => {
  it.each([
    { label: 'idle', busy: false, name: 'Sign in', disabled: false },
    { label: 'busy', busy: true, name: 'Signing in…', disabled: true },
  ])('is $label', ({ busy, name, disabled }) => {
    render(
      <Button type="submit" busy={busy} busyLabel="Signing in…">
        Sign in
      </Button>,
    );
    const button = screen.getByRole('button', { name });
    expect(button).toHaveAttribute('type', 'submit');
    expect(button.hasAttribute('disabled')).toBe(disabled);
    expect(button.getAttribute('aria-busy')).toBe(busy ? 'true' : null);
  });
});

describe('Card', () => {
  it.each([
    { label: 'a badge of 0', badge: 0, pill: '0' },
    { label: 'a text badge', badge: 'new', pill: 'new' },
  ])('shows $label as a pill in the accent', ({ badge, pill }) => {
    render(
      <Card title="Tools" accent="#10b981" badge={badge}>
        body
      </Card>,
    );
    const shown = screen.getByText(pill);
    expect(shown).toHaveAttribute('data-card-badge');
    expect(shown).toHaveStyle({ color: '#10b981', background: '#10b98118', border: '1px solid #10b98130' });
    expect(screen.getByText('Tools')).toHaveStyle({ color: '#10b981' });
  });

  it('has no pill without a badge, and no header without a title', () => {
    const { container, rerender } = render(<Card title="Tools">body</Card>);
    expect(container.querySelector('[data-card-badge]')).toBeNull();
    rerender(<Card badge={3}>body</Card>);
    const frame = container.firstElementChild as HTMLElement;
    expect(frame.children).toHaveLength(1);
    expect(frame.firstElementChild).toHaveTextContent('body');
    expect(screen.queryByText('3')).toBeNull();
  });

  it('merges the caller style last', () => {
    const { container } = render(<Card style={{ borderRadius: 12, width: 200 }}>body</Card>);
    expect(container.firstElementChild).toHaveStyle({ borderRadius: '12px', width: '200px', overflow: 'hidden' });
  });
});

describe('GlyphButton', () => {
  const arrowOf = (button: HTMLElement) => button.querySelector('svg');

  it.each([
    { label: 'idle', busy: false, disabled: false, arrow: true, nativeDisabled: false, ariaBusy: null },
    { label: 'busy', busy: true, disabled: false, arrow: false, nativeDisabled: false, ariaBusy: 'true' },
    { label: 'busy and disabled', busy: true, disabled: true, arrow: false, nativeDisabled: true, ariaBusy: 'true' },
    { label: 'disabled', busy: false, disabled: true, arrow: true, nativeDisabled: true, ariaBusy: null },
  ])('is $label', ({ busy, disabled, arrow, nativeDisabled, ariaBusy }) => {
    render(
      <GlyphButton busy={busy} disabled={disabled}>
        Continue
      </GlyphButton>,
    );
    const button = screen.getByRole('button', { name: 'Continue' });
    expect(button).toHaveClass('glyph-edge');
    expect(button).toHaveAttribute('type', 'button');
    expect(button.hasAttribute('disabled')).toBe(nativeDisabled);
    expect(button.getAttribute('aria-busy')).toBe(ariaBusy);
    expect(arrowOf(button) !== null).toBe(arrow);
    // Hover and press belong to a button that can act now.
    expect(button.className.includes('hover:')).toBe(!busy && !disabled);
    expect(button.classList.contains('opacity-50')).toBe(disabled);
  });

  it.each([
    { direction: 'back' as const, order: ['svg', 'span'] },
    { direction: 'forward' as const, order: ['span', 'svg'] },
  ])('puts the arrow of $direction on its side of the label', ({ direction, order }) => {
    render(<GlyphButton direction={direction}>Go</GlyphButton>);
    const button = screen.getByRole('button', { name: 'Go' });
    expect([...button.children].map((child) => child.tagName.toLowerCase())).toEqual(order);
  });

  it('shows no arrow when asked not to, and takes the smaller size', () => {
    render(
      <GlyphButton arrow={false} size="sm" type="submit">
        Save
      </GlyphButton>,
    );
    const button = screen.getByRole('button', { name: 'Save' });
    expect(arrowOf(button)).toBeNull();
    expect(button).toHaveAttribute('type', 'submit');
    expect(button).toHaveClass('text-[11px]');
  });
});

describe('GlowButton', () => {
  it.each([
    ['filled', { filled: true }, 'rgb(5, 5, 6)', /linear-gradient/],
    ['outline', {}, 'rgb(255, 109, 0)', /rgba\(12, 12, 15/],
  ])('%s: text colour and surface', (_, props, color, background) => {
    render(<GlowButton {...props}>Connect</GlowButton>);
    const button = screen.getByRole('button', { name: 'Connect' });
    expect(button.style.color).toBe(color);
    expect(button.style.background).toMatch(background);
  });

  it.each([
    [true, 'px-3', 'text-[10px]'],
    [false, 'px-4', 'text-[12px]'],
  ])('compact %s sizes it', (compact, padding, text) => {
    render(<GlowButton compact={compact}>Go</GlowButton>);
    expect(screen.getByRole('button', { name: 'Go' })).toHaveClass(padding, text, 'uppercase');
  });

  it('is a plain button that cannot be pressed while disabled', () => {
    render(<GlowButton disabled>Go</GlowButton>);
    const button = screen.getByRole('button', { name: 'Go' });
    expect(button).toHaveAttribute('type', 'button');
    expect(button).toBeDisabled();
  });
});
