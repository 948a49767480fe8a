// @vitest-environment node
import { http, HttpResponse } from 'msw';
import { describe, expect, it } from 'vitest';
import { at, cloud } from '../test/cloud';
import { runSessionEnd } from '../lib/session-end';
import { connectTaskEvents, MAX_TASK_EVENTS, useTaskEventsStore } from './task-events-store';

function answerTasks(count: number) {
  const asked: string[] = [];
  let release: () => void = () => {};
  const held = { hold: false };
  cloud.use(
    http.get(at('/tasks'), async ({ request }) => {
      asked.push(new URL(request.url).search);
      if (held.hold) await new Promise<void>((resolve) => (release = resolve));
      return HttpResponse.json(
        Array.from({ length: count }, (_, i) => ({ title: `Task ${i}`, helper_name: 'Scout', status: 'completed' })),
      );
    }),
  );
  return { asked, held, release: () => release() };
}

describe('the task events store', () => {
  it('loads once however often it is connected, and again after a disconnect', async () => {
    const cloudSide = answerTasks(3);
    const store = useTaskEventsStore.getState();
    await Promise.all([store.connect(), store.connect()]);
    expect(cloudSide.asked).toEqual(['?limit=50']);
    expect(useTaskEventsStore.getState().events.map((e) => e.detail)).toEqual(['Task 0', 'Task 1', 'Task 2']);
    store.disconnect();
    await store.connect();
    expect(cloudSide.asked).toEqual(['?limit=50', '?limit=50']);
  });

  it('keeps the first 200 of a longer answer, and never claims a live connection', async () => {
    answerTasks(250);
    await useTaskEventsStore.getState().connect();
    const state = useTaskEventsStore.getState();
    expect(state.events).toHaveLength(MAX_TASK_EVENTS);
    expect(state.events.at(-1)?.detail).toBe('Task 199');
    expect([state.connected, state.lastHeartbeat]).toEqual([false, null]);
  });

  it('keeps what it held when a load fails', async () => {
    answerTasks(2);
    await useTaskEventsStore.getState().connect();
    useTaskEventsStore.getState().disconnect();
    cloud.use(http.get(at('/tasks'), () => HttpResponse.json({}, { status: 500 })));
    await useTaskEventsStore.getState().connect();
    expect(useTaskEventsStore.getState().events).toHaveLength(2);
  });

  it('forgets the events at the session end, dropping an answer still on its way', async () => {
    const cloudSide = answerTasks(2);
    await useTaskEventsStore.getState().connect();
    useTaskEventsStore.getState().disconnect();
    cloudSide.held.hold = true;
    const late = useTaskEventsStore.getState().connect();
    await expect.poll(() => cloudSide.asked.length).toBe(2);
    runSessionEnd();
    expect(useTaskEventsStore.getState().events).toEqual([]);
    cloudSide.release();
    await late;
    expect(useTaskEventsStore.getState().events).toEqual([]);
  });

  it('is connected by the shell piece, which answers its disconnect', async () => {
    const cloudSide = answerTasks(1);
    const disconnect = connectTaskEvents();
    await expect.poll(() => useTaskEventsStore.getState().events).toHaveLength(1);
    connectTaskEvents();
    disconnect();
    connectTaskEvents();
    await expect.poll(() => cloudSide.asked.length).toBe(2);
  });
});
