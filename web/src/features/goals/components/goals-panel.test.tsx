// The goals panel as the user meets it: the add field, the states, the
// slider's keys and words, and the two step blocks.
import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { at, cloud } from '../../../test/cloud';
import { goalRecord } from '../../../test/goals';
import { resetGoalsStore, useGoalsStore } from '../api/goals-store';
import { progressForKey, progressWord } from '../hooks/goal-rules';
import { AddGoalButton, GoalsPanel } from './goals-panel';

beforeEach(() => resetGoalsStore());
afterEach(() => resetGoalsStore());

const renderPanel = () =>
  render(
    <>
      <AddGoalButton />
      <GoalsPanel />
    </>,
  );

describe('slider rules', () => {
  it.each([
    ['ArrowRight', true, 95, 100],
    ['ArrowLeft', false, 3, 0],
    ['Home', false, 60, 0],
    ['End', false, 20, 100],
    ['ArrowUp', false, 50, 55],
    ['ArrowDown', true, 50, 40],
    ['a', false, 50, null],
  ])('%s (shift %s) at %i gives %s', (key, shift, value, expected) => {
    expect(progressForKey(key, shift, value)).toBe(expected);
  });

  it.each([
    [100, 'Done'],
    [80, 'Almost there'],
    [50, 'Past halfway'],
    [1, 'Underway'],
    [0, 'Just set'],
  ])('%i reads %s', (progress, word) => expect(progressWord(progress)).toBe(word));
});

describe('the panel', () => {
  it('invites the first goal, adds one with Enter, and closes on Escape or an empty leave', async () => {
    let created: unknown = null;
    cloud.use(
      http.post(at('/goals'), async ({ request }) => {
        created = await request.json();
        return HttpResponse.json(goalRecord('g1', 'ship the app'), { status: 201 });
      }),
    );
    renderPanel();
    expect(await screen.findByText('No goals yet — press + to add the first.')).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'Add a goal' }));
    const field = screen.getByRole('textbox', { name: 'Add a goal' });
    expect(field).toHaveFocus();
    expect(field).toHaveAttribute('placeholder', 'What are you working toward?');
    fireEvent.keyDown(field, { key: 'Escape' });
    expect(screen.queryByRole('textbox')).toBeNull();

    fireEvent.click(screen.getByRole('button', { name: 'Add a goal' }));
    fireEvent.blur(screen.getByRole('textbox', { name: 'Add a goal' }));
    expect(screen.queryByRole('textbox')).toBeNull();

    fireEvent.click(screen.getByRole('button', { name: 'Add a goal' }));
    expect(screen.getByRole('button', { name: 'Close the add-goal field' })).toBeInTheDocument();
    const again = screen.getByRole('textbox', { name: 'Add a goal' });
    fireEvent.change(again, { target: { value: '  ship   the  app ' } });
    fireEvent.keyDown(again, { key: 'Enter' });
    const list = screen.getByRole('list', { name: 'Goals' });
    expect(within(list).getByText('ship the app')).toBeInTheDocument();
    expect(within(list).getByText("Looking at where I'd start…")).toBeInTheDocument();
    expect(screen.queryByRole('textbox')).toBeNull();
    await waitFor(() => expect(created).toEqual({ title: 'ship the app' }));
    await waitFor(() => expect(within(list).queryByText("Looking at where I'd start…")).toBeNull());
  });

  it('offers a retry when the first load fails, and reloads when the goals change', async () => {
    let fail = true;
    cloud.use(
      http.get(at('/goals'), () =>
        fail ? new HttpResponse(null, { status: 500 }) : HttpResponse.json([goalRecord('a', 'Run a marathon')]),
      ),
    );
    renderPanel();
    expect(await screen.findByText("Couldn't reach your goals just now.")).toBeInTheDocument();
    fail = false;
    fireEvent.click(screen.getByRole('button', { name: 'Try again' }));
    expect(await screen.findByText('Run a marathon')).toBeInTheDocument();
    cloud.use(
      http.get(at('/goals'), () =>
        HttpResponse.json([goalRecord('a', 'Run a marathon'), goalRecord('b', 'Read more')]),
      ),
    );
    act(() => void window.dispatchEvent(new Event('olvy-goals-changed')));
    expect(await screen.findByText('Read more')).toBeInTheDocument();
  });

  it('moves the slider by keys and shows the word and the milestones', async () => {
    cloud.use(http.get(at('/goals'), () => HttpResponse.json([goalRecord('a', 'Run', { progress: 50 })])));
    renderPanel();
    const slider = await screen.findByRole('slider', { name: 'Run progress' });
    expect(slider).toHaveAttribute('aria-valuetext', '50% — Past halfway');
    expect([...slider.querySelectorAll('[data-mark]')].map((m) => m.getAttribute('data-mark'))).toEqual([
      'reached',
      'reached',
      'reached',
      'next',
      'ahead',
    ]);
    fireEvent.keyDown(slider, { key: 'End' });
    expect(slider).toHaveAttribute('aria-valuetext', '100% — Done');
    expect(screen.getByTitle('100%')).toHaveTextContent('Done');
    expect(useGoalsStore.getState().goals[0]?.progress).toBe(100);
  });

  it('shows suggestions, an empty answer with "Ask again", and the set-up steps', async () => {
    cloud.use(
      http.get(at('/goals'), () =>
        HttpResponse.json([
          goalRecord('a', 'Run', {
            suggestions: [{ task: 'Buy shoes', why: 'Comfort', started_at: '2026-01-01T00:00:00Z' }, { task: 'Jog' }],
            suggestions_at: '2026-01-01T00:00:00Z',
          }),
          goalRecord('b', 'Read', { suggestions_at: '2026-01-01T00:00:00Z' }),
          goalRecord('c', 'Inbox', {
            source: 'onboarding',
            setup_recs: [
              { kind: 'composio', label: 'Connect Gmail', toolkit: 'gmail', done_at: '2026-01-01T00:00:00Z' },
              { kind: 'machine', label: 'This computer' },
            ],
            setup_recs_at: '2026-01-01T00:00:00Z',
          }),
          goalRecord('d', 'Later', { source: 'onboarding' }),
        ]),
      ),
    );
    renderPanel();
    expect(await screen.findByText("Where I'd start")).toBeInTheDocument();
    expect(screen.getByTitle('Buy shoes — Comfort')).toBeInTheDocument();
    expect(screen.getByLabelText('Started: Buy shoes')).toHaveTextContent('Started');
    expect(screen.getByRole('button', { name: 'Start: Jog' })).toHaveTextContent('Start');
    expect(screen.getByText('Nothing I can start on yet.')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Ask again' })).toBeInTheDocument();
    expect(screen.getByText('What this goal needs')).toBeInTheDocument();
    expect(screen.getByLabelText('Done: Connect Gmail')).toHaveTextContent('Done');
    expect(screen.getByRole('button', { name: 'This computer' })).toHaveTextContent('Set up');
    expect(screen.getByText("Setting up what you'll need…")).toBeInTheDocument();
    let deleted = '';
    cloud.use(
      http.delete(at('/goals/:id'), ({ params }) => {
        deleted = String(params.id);
        return new HttpResponse(null, { status: 204 });
      }),
    );
    fireEvent.click(screen.getByRole('button', { name: 'Remove goal: Read' }));
    expect(screen.queryByText('Read')).toBeNull();
    await waitFor(() => expect(deleted).toBe('b'));
  });
});
