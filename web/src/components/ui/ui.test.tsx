import { render, screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { Button, Field } from './index';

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
