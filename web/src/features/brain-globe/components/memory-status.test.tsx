import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import type { GraphState } from '../../../lib/memory/use-memory-graph';
import { MemoryStatus } from './memory-status';

describe('the memory status', () => {
  it.each<[GraphState, string, boolean]>([
    ['loading', 'Waking her memory…', false],
    ['seeding', 'Her memories are arriving — a moment.', false],
    ['empty', 'Nothing here yet — talk to her and watch it fill.', false],
    ['error', "Her memory isn't loading right now.", true],
  ])('%s reads "%s"', (state, line, retry) => {
    render(<MemoryStatus state={state} onRetry={() => {}} />);
    expect(screen.getByRole('status')).toHaveTextContent(line);
    expect(screen.queryByRole('button', { name: 'Retry' }) !== null).toBe(retry);
  });

  it('shows nothing when ready, and retries on "Retry"', async () => {
    const { container, rerender } = render(<MemoryStatus state="ready" onRetry={() => {}} />);
    expect(container).toBeEmptyDOMElement();
    const retry = vi.fn();
    rerender(<MemoryStatus state="error" onRetry={retry} />);
    await userEvent.click(screen.getByRole('button', { name: 'Retry' }));
    expect(retry).toHaveBeenCalledTimes(1);
  });
});
