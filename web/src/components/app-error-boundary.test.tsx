import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { AppErrorBoundary } from './app-error-boundary';

let explode = true;
function Fragile() {
  if (explode) throw new Error('render failed');
  return <p>All well</p>;
}

afterEach(() => {
  explode = true;
  vi.restoreAllMocks();
});

function renderFragile() {
  vi.spyOn(console, 'error').mockImplementation(() => {});
  const send = vi.fn();
  render(
    <AppErrorBoundary onSendReport={send}>
      <Fragile />
    </AppErrorBoundary>,
  );
  return send;
}

describe('root error boundary', () => {
  it('asks before reporting, and sends nothing on Dismiss', async () => {
    const send = renderFragile();
    expect(screen.getByRole('alertdialog', { name: 'Something went wrong' })).toHaveTextContent(
      'Would you like to send a crash report to help us fix this? No personal data is included.',
    );
    explode = false;
    await userEvent.click(screen.getByRole('button', { name: 'Dismiss' }));
    expect(screen.getByText('All well')).toBeInTheDocument();
    expect(send).not.toHaveBeenCalled();
  });

  it('hands the caught error to the report on Send Report and renders the views again', async () => {
    const send = renderFragile();
    explode = false;
    await userEvent.click(screen.getByRole('button', { name: 'Send Report' }));
    expect(send).toHaveBeenCalledWith(expect.objectContaining({ message: 'render failed' }));
    expect(screen.getByText('All well')).toBeInTheDocument();
  });
});
