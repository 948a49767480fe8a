// @vitest-environment node
import { http, HttpResponse } from 'msw';
import { describe, expect, it } from 'vitest';
import { at, cloud } from '../../test/cloud';
import { agentsFrom, fetchAgents, fetchHealth, healthFrom } from './agents';
import {
  completedTasksFrom,
  errorsFrom,
  fetchCompletedTasks,
  fetchErrors,
  fetchRunningTasks,
  fetchTaskEvents,
  runningTasksFrom,
  taskEventsFrom,
  type TaskRecord,
} from './task-feed';

const NOW = Date.parse('2026-03-01T12:00:00Z');
const clock = { now: () => NOW, setTimeout, clearTimeout };

const tasks: TaskRecord[] = [
  {
    title: 'Tides',
    helper_name: 'Scout',
    status: 'running',
    task_type: 'research',
    correlation_id: 'c1',
    started_at: '2026-03-01T11:59:00Z',
  },
  { title: 'Inbox', helper_name: 'Pax', status: 'queued' },
  {
    title: 'Hours',
    helper_name: 'Scout',
    status: 'completed',
    started_at: '2026-03-01T08:00:00Z',
    completed_at: '2026-03-01T08:04:30Z',
    result_summary: 'Open',
  },
  { title: 'Notes', helper_name: 'Juno', status: 'completed', started_at: '2026-03-01T10:00:00Z' },
  {
    title: 'Ferry',
    helper_name: 'Pax',
    status: 'failed',
    started_at: '2026-03-01T06:00:00Z',
    completed_at: '2026-03-01T09:00:00Z',
    error_summary: 'Refused',
  },
  { title: 'Weather', status: 'failed', completed_at: '2026-03-01T05:00:00Z' },
];

describe('the task feed', () => {
  it('turns each task into an event by its position, with its kind and who did it', () => {
    const answer = taskEventsFrom(tasks);
    expect(answer.total).toBe(6);
    expect(answer.has_more).toBe(false);
    expect(answer.events.map((e) => [e.id, e.event_type, e.agent_name, e.timestamp, e.correlation_id])).toEqual([
      [0, 'task_dispatch', 'Scout', '2026-03-01T11:59:00Z', 'c1'],
      [1, 'task_dispatch', 'Pax', '', null],
      [2, 'task_complete', 'Scout', '2026-03-01T08:04:30Z', null],
      [3, 'task_complete', 'Juno', '2026-03-01T10:00:00Z', null],
      [4, 'task_failed', 'Pax', '2026-03-01T09:00:00Z', null],
      [5, 'task_failed', 'Unknown', '2026-03-01T05:00:00Z', null],
    ]);
  });

  it('keeps the tasks under way with the seconds since they started, none without a start', () => {
    expect(runningTasksFrom(tasks, NOW)).toEqual([
      {
        correlation_id: 'c1',
        agent_name: 'Scout',
        event_type: 'research',
        detail: 'Tides',
        started_at: '2026-03-01T11:59:00Z',
        elapsed_seconds: 60,
        status: 'running',
      },
      {
        correlation_id: null,
        agent_name: 'Pax',
        event_type: 'dispatch',
        detail: 'Inbox',
        started_at: '',
        elapsed_seconds: 0,
        status: 'queued',
      },
    ]);
  });

  it('orders finished tasks newest first by end, else start, and a task without an end lasts 0', () => {
    const { tasks: done, total_count } = completedTasksFrom(tasks);
    expect(total_count).toBe(4);
    expect(done.map((task) => [task.detail, task.duration_seconds])).toEqual([
      ['Notes', 0],
      ['Ferry', 10_800],
      ['Hours', 270],
      ['Weather', 0],
    ]);
  });

  it('reports only the failures that say what went wrong', () => {
    expect(errorsFrom(tasks)).toEqual([
      {
        source: 'agent_events',
        timestamp: '2026-03-01T09:00:00Z',
        agent_name: 'Pax',
        event_type: 'task_failed',
        detail: 'Refused',
        correlation_id: null,
      },
    ]);
  });

  it('asks the cloud for the newest fifty, for all tasks, and for the number of finished ones asked', async () => {
    const asked: string[] = [];
    cloud.use(
      http.get(at('/tasks'), ({ request }) => {
        asked.push(new URL(request.url).search);
        return HttpResponse.json(tasks);
      }),
    );
    await fetchTaskEvents();
    await fetchRunningTasks(clock);
    await fetchCompletedTasks(7);
    await fetchErrors();
    expect(asked).toEqual(['?limit=50', '', '?limit=7', '?limit=50']);
  });

  it('rejects a failed request, so it never reads as an empty feed', async () => {
    cloud.use(http.get(at('/tasks'), () => HttpResponse.json({ detail: 'down' }, { status: 500 })));
    for (const load of [fetchTaskEvents, () => fetchRunningTasks(clock), fetchCompletedTasks, fetchErrors]) {
      await expect(load()).rejects.toThrow();
    }
  });
});

describe('agents and health', () => {
  it.each([
    ['working', 'working'],
    ['active', 'idle'],
    ['idle', 'idle'],
    ['error', 'offline'],
    [undefined, 'offline'],
  ])('reports a companion whose status is %s as %s', (status, expected) => {
    expect(agentsFrom([{ name: 'Juno', status }], NOW).agents[0]?.status).toBe(expected);
  });

  it('fills an agent record from what the member has', () => {
    expect(agentsFrom([{ agent_name: 'Big Pax', agent_type: 'bot', updated_at: 'T1' }, {}], NOW)).toEqual({
      agents: [
        {
          slug: 'big pax',
          name: 'Big Pax',
          role: 'bot',
          model: 'claude',
          status: 'offline',
          last_heartbeat: 'T1',
          session_id: null,
          recent_event_count_1h: 0,
        },
        {
          slug: '',
          name: '',
          role: 'companion',
          model: 'claude',
          status: 'offline',
          last_heartbeat: null,
          session_id: null,
          recent_event_count_1h: 0,
        },
      ],
      timestamp: '2026-03-01T12:00:00.000Z',
    });
  });

  it('answers none for the team and not connected for health when the cloud fails', async () => {
    cloud.use(
      http.get(at('/helpers'), () => HttpResponse.json({}, { status: 500 })),
      http.get(at('/health'), () => HttpResponse.json({}, { status: 503 })),
    );
    expect(await fetchAgents(clock)).toBeNull();
    expect((await fetchHealth(clock)).bus.connected).toBe(false);
  });

  it('is connected only when the health answer says ok', async () => {
    expect(healthFrom({ status: 'ok' }, NOW)).toEqual({
      bus: { connected: true, latency_ms: null, tables: {} },
      containers: [],
      handoffs: { active_tasks: [], paused_tasks: [], stale_triggers: [] },
      timestamp: '2026-03-01T12:00:00.000Z',
    });
    expect(healthFrom({ status: 'degraded' }, NOW).bus.connected).toBe(false);
    cloud.use(http.get(at('/health'), () => HttpResponse.json({ status: 'ok' })));
    expect((await fetchHealth(clock)).bus.connected).toBe(true);
  });
});
