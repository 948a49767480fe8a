// The board being edited: loaded once, changed locally, every change kept for
// undo and saved half a second after the last one.
import { useQueryClient } from '@tanstack/react-query';
import { useCallback, useEffect, useRef, useState } from 'react';
import { createStore, useStore } from 'zustand';
import { systemClock, type Clock } from '../../../../lib/clock';
import { reportCanvasFocus, saveCanvas, useCanvasDashboard } from '../api/canvas';
import { pushHistory, undoHistory } from './history';
import { EMPTY_DOC, type CanvasDoc } from './model';
import { createSaveScheduler } from './save-scheduler';

export interface CanvasDocument {
  readonly loading: boolean;
  readonly doc: CanvasDoc;
  /** The latest document, for handlers that run between renders. */
  readonly current: () => CanvasDoc;
  /** Shows a document without keeping it, as while typing. */
  readonly show: (doc: CanvasDoc) => void;
  /** Keeps a change: `before` (the shown document unless given) goes into the history and the new one is saved. */
  readonly commit: (doc: CanvasDoc, before?: CanvasDoc) => void;
  readonly undo: () => void;
}

export function useCanvasDocument(dashboardId: string | null, clock: Clock = systemClock): CanvasDocument {
  const client = useQueryClient();
  const loaded = useCanvasDashboard(dashboardId);
  // Outside React's state, so handlers between renders read the latest board.
  const [store] = useState(() => createStore(() => ({ doc: EMPTY_DOC, ready: false })));
  const doc = useStore(store, (state) => state.doc);
  const ready = useStore(store, (state) => state.ready);
  const history = useRef<readonly CanvasDoc[]>([]);
  // Not cleared when the view goes: a save still pending then still runs.
  const [saves] = useState(() => createSaveScheduler(clock, (id, board) => void saveCanvas(client, id, board)));

  const hasId = dashboardId !== null && dashboardId !== '';
  const settled = loaded.isSuccess || loaded.isError;
  useEffect(() => {
    if (store.getState().ready || !settled) return;
    store.setState({ doc: loaded.data?.doc ?? EMPTY_DOC, ready: true });
    if (loaded.data && dashboardId) void reportCanvasFocus(dashboardId, loaded.data.name);
  }, [store, settled, loaded.data, dashboardId]);

  const show = useCallback((next: CanvasDoc) => store.setState({ doc: next }), [store]);

  const commit = useCallback(
    (next: CanvasDoc, before: CanvasDoc = store.getState().doc) => {
      show(next);
      if (!dashboardId) return;
      history.current = pushHistory(history.current, before);
      saves.schedule(dashboardId, next);
    },
    [show, dashboardId, saves, store],
  );

  const undo = useCallback(() => {
    const step = undoHistory(history.current);
    if (!step || !dashboardId) return;
    history.current = step.history;
    show(step.doc);
    saves.schedule(dashboardId, step.doc);
  }, [show, dashboardId, saves]);

  const current = useCallback(() => store.getState().doc, [store]);
  return { loading: hasId && !ready, doc, current, show, commit, undo };
}
