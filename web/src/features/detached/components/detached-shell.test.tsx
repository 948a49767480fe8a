import { act, cleanup, fireEvent, screen, waitFor } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { at, cloud, makeJwt } from '../../../test/cloud';
import { FakeEventSource } from '../../../test/fakes';
import { renderApp } from '../../../test/render-app';
import { DEFAULT_DETACHED_ZOOM, DETACHED_ZOOM_KEY, zoomForKey } from '../hooks/detached-zoom';

const ada = { id: 'u1', name: 'Ada Lovelace', email: 'ada@harbour.test', email_verified: true };

beforeEach(() => {
  const jwt = makeJwt({ sub: 'u1', exp: Math.floor(Date.now() / 1000) + 900 });
  localStorage.setItem('olvy_jwt', jwt);
  localStorage.setItem('olvy_refresh', 'r1');
  localStorage.setItem('olvy_user', JSON.stringify(ada));
  FakeEventSource.reset();
  vi.stubGlobal('EventSource', FakeEventSource);
  cloud.use(
    http.get(at('/user/preferences'), () => HttpResponse.json({})),
    http.get(at('/user/profile'), () => HttpResponse.json({ user: ada })),
    http.get(at('/library/artifacts/a1'), () =>
      HttpResponse.json({ id: 'a1', title: 'Plan', artifact_type: 'knowledge_entry', content: 'Sail at dawn.' }),
    ),
  );
});

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

describe('the detached zoom', () => {
  it('five "+" from 1.15 reach 1.65, "-" stops at 0.7 and "0" returns to 1.15', () => {
    let zoom = DEFAULT_DETACHED_ZOOM;
    for (let i = 0; i < 5; i++) zoom = zoomForKey(zoom, '+') ?? NaN;
    expect(zoom).toBeCloseTo(1.65, 10);
    for (let i = 0; i < 20; i++) zoom = zoomForKey(zoom, '-') ?? NaN;
    expect(zoom).toBe(0.7);
    expect(zoomForKey(zoom, '0')).toBe(1.15);
    expect(zoomForKey(1.95, '=')).toBe(2);
    expect(zoomForKey(1.2, 'a')).toBeNull();
  });

  it('follows the keys with command or control held and stores each change as text', async () => {
    renderApp('/detached/artifact/a1');
    const content = await screen.findByTestId('detached-content');
    expect(content.style.zoom).toBe('1.15');
    // The key listener comes with an effect after the content shows: press until one press counts.
    await waitFor(() => {
      fireEvent.keyDown(window, { key: '=', ctrlKey: true });
      expect(localStorage.getItem(DETACHED_ZOOM_KEY)).not.toBeNull();
    });
    expect(Number(localStorage.getItem(DETACHED_ZOOM_KEY))).toBeCloseTo(1.25, 10);
    fireEvent.keyDown(window, { key: '+', metaKey: true });
    fireEvent.keyDown(window, { key: '+' });
    expect(Number(localStorage.getItem(DETACHED_ZOOM_KEY))).toBeCloseTo(1.35, 10);
    expect(Number(content.style.zoom)).toBeCloseTo(1.35, 10);
  });
});

describe('the detached page', () => {
  it.each([
    ['/detached/settings/x', 'Unknown panel type: settings'],
    ['/detached/artifact/a1', 'Sail at dawn.'],
  ])('%s shows "%s" in the frame', async (path, text) => {
    renderApp(path);
    expect(await screen.findByText(text)).toBeInTheDocument();
    expect(screen.getByText('OLVY_OS')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Dock' })).toHaveAttribute('title', 'Dock back into main window');
  });

  it('writes the dashboard id before its content shows, and draws a canvas board', async () => {
    localStorage.removeItem('olvy_active_dashboard');
    const note = { id: 'node-1', type: 'text', x: 0, y: 0, width: 300, height: 200, content: 'Haul out' };
    cloud.use(
      http.get(at('/dashboards/board-7'), () =>
        HttpResponse.json({ id: 'board-7', name: 'Plans', view_type: 'canvas', cards: { nodes: [note], edges: [] } }),
      ),
      http.post(at('/active-context/update'), () => HttpResponse.json({})),
    );
    renderApp('/detached/canvas/board-7');
    await act(async () => {
      expect(await screen.findByRole('textbox', { name: 'Note' })).toHaveValue('Haul out');
    });
    expect(localStorage.getItem('olvy_active_dashboard')).toBe('board-7');
  });

  it('draws the dashboard of its id, stored before the view reads it', async () => {
    localStorage.setItem('olvy_active_dashboard', 'other');
    cloud.use(
      http.get(at('/dashboards/d7'), () =>
        HttpResponse.json({ id: 'd7', name: 'Harbour', cards: [{ id: 'c1', type: 'nothing', title: 'Tides' }] }),
      ),
      http.post(at('/active-context/update'), () => HttpResponse.json({})),
    );
    renderApp('/detached/dashboard/d7');
    expect(await screen.findByRole('heading', { name: 'Harbour' })).toBeInTheDocument();
    expect(screen.getByRole('article', { name: 'Tides' })).toBeInTheDocument();
    expect(localStorage.getItem('olvy_active_dashboard')).toBe('d7');
  });

  it("shows a chat window with the named companion's conversation and the disclosure", async () => {
    cloud.use(
      http.get(at('/helpers'), () =>
        HttpResponse.json([
          { id: 'h-olvy', name: 'Olvy', is_orchestrator: true },
          { id: 'h-juno', name: 'Juno' },
        ]),
      ),
      http.post(at('/conversations'), () => HttpResponse.json({ id: 'c-new' })),
      http.get(at('/conversations/c-new/messages'), () => HttpResponse.json([])),
    );
    renderApp('/detached/chat/h-juno');
    expect(await screen.findByRole('region', { name: 'Chat with Juno' })).toBeInTheDocument();
    expect(screen.getByText('JUNO')).toBeInTheDocument();
    expect(screen.getByLabelText('AI disclosure')).toBeInTheDocument();
    expect(screen.getByRole('textbox', { name: 'Message Juno' })).toHaveAttribute('placeholder', 'Message Juno...');
  });
});
