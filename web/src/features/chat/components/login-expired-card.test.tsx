import { act, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it } from 'vitest';
import { useChatStore } from '../../../stores/chat-store';
import { LoginExpiredCard } from './login-expired-card';

const chat = () => useChatStore.getState();

describe('the login-expired card', () => {
  it.each([
    ['no login problem', null, false],
    ["another companion's", 'pax', false],
    ["this companion's", 'juno', true],
  ])('with %s login problem shows %s', (_name, slug, shown) => {
    if (slug) chat().setByoAuthError(slug, 'byo-1', 'Please run /login');
    render(<LoginExpiredCard slug="juno" />);
    expect(screen.queryByRole('alert') !== null).toBe(shown);
  });

  it('says what the tool said and how to sign in again, and is gone once dismissed', async () => {
    chat().setByoAuthError('juno', 'byo-1', 'Invalid API key · Please run /login');
    render(<LoginExpiredCard slug="juno" />);
    const card = screen.getByRole('alert');
    expect(card).toHaveTextContent('Local Claude Code login expired');
    expect(card).toHaveTextContent('Invalid API key · Please run /login');
    expect(card).toHaveTextContent('Run claude in your terminal, type /login, then dismiss this and send again.');
    expect([...card.querySelectorAll('code')].map((c) => c.textContent)).toEqual(['claude', '/login']);

    await userEvent.click(screen.getByRole('button', { name: 'Dismiss auth error' }));
    expect(chat().byoAuthError).toBeNull();
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('appears when a turn reports the problem after it was drawn', () => {
    render(<LoginExpiredCard slug="juno" />);
    expect(screen.queryByRole('alert')).toBeNull();
    act(() => chat().setByoAuthError('juno', 'byo-2', 'Please run /login'));
    expect(screen.getByRole('alert')).toHaveTextContent('Please run /login');
  });
});
