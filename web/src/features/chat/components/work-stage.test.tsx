import { act, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import { useChatStore } from '../../../stores/chat-store';
import { WorkStage } from './work-stage';

beforeEach(() => {
  vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockImplementation(() => null);
});
afterEach(() => vi.restoreAllMocks());

it("shows the main assistant's stage by its glyph, tinted with its colour, and its name", () => {
  render(<WorkStage />);
  const stage = screen.getByRole('status', { name: 'Work stage' });
  expect(stage).toHaveTextContent('');
  act(() => useChatStore.getState().setThinkingAgent('olvy'));
  expect(stage).toHaveTextContent('Define');
  const glyph = screen.getByRole('img', { name: 'Shaping…' });
  expect(glyph.parentElement?.style.filter).toMatch(/^url\("?#olvy-stage-ink-define"?\)$/);
  expect(document.getElementById('olvy-stage-ink-define')).not.toBeNull();
  act(() => useChatStore.getState().setStreamingText('Hello', 'olvy'));
  expect(stage).toHaveTextContent('Decide');
  expect(screen.getByRole('img', { name: 'Composing…' })).toBeInTheDocument();
});
