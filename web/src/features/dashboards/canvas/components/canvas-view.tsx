// A canvas dashboard: an endless board of notes, files and pictures joined by
// arrows, panned and zoomed freely and saved whole after every change.
import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import { systemClock, type Clock } from '../../../../lib/clock';
import { palette } from '../../../../lib/kit';
import { BoardElements, gridStyle, worldTransform } from '../hooks/board-drawing';
import { boardCommand, isTyping } from '../hooks/board-keys';
import { addJoinedNode, addNode, duplicateNodes, removeEdge, removeNodes, updateNode } from '../hooks/edits';
import { clampZoom, type View } from '../hooks/geometry';
import { makeNode, type CanvasDoc, type NodeType, type Rect } from '../hooks/model';
import { useBoardGestures, type EdgeStart, type NewNodeMenu } from '../hooks/use-board-gestures';
import { useCanvasDocument } from '../hooks/use-canvas-document';
import type { LocalServices } from '../hooks/local-files';
import { ADD_OFFSET, useBoardFiles } from '../hooks/use-board-files';
import { ConnectHint, KindMenu, ZoomControls } from './board-controls';
import { EdgeLayer } from './edge-layer';
import { NodeCard } from './node-card';

export interface CanvasViewProps {
  readonly dashboardId: string | null;
  readonly clock?: Clock;
  /** How files are read, uploaded and shown; the host's, the cloud's and the page's own by default. */
  readonly fileServices?: Partial<LocalServices>;
}

const START_VIEW: View = { pan: { x: 0, y: 0 }, zoom: 1 };

export function CanvasView({ dashboardId, clock = systemClock, fileServices }: CanvasViewProps) {
  const board = useCanvasDocument(dashboardId, clock);
  const { doc } = board;
  const container = useRef<HTMLDivElement>(null);
  const [elements] = useState(() => new BoardElements());
  const [rects] = useState(() => new Map<string, Rect>());
  const [view, setViewState] = useState<View>(START_VIEW);
  const liveView = useRef<View>(START_VIEW);
  const [selected, setSelected] = useState<ReadonlySet<string>>(new Set());
  const [editing, setEditing] = useState<string | null>(null);
  const [addOpen, setAddOpen] = useState(false);
  const [newNodeMenu, setNewNodeMenu] = useState<NewNodeMenu | null>(null);
  const [connecting, setConnecting] = useState<EdgeStart | null>(null);
  const beforeTyping = useRef<CanvasDoc | null>(null);

  const setView = (next: View) => {
    liveView.current = next;
    setViewState(next);
  };

  // The live rectangles follow the document whenever it changes.
  useLayoutEffect(() => {
    rects.clear();
    for (const node of doc.nodes) rects.set(node.id, node);
  }, [doc, rects]);

  // Once loaded, the canvas origin sits 200 px left of and 150 px above the view's centre.
  useLayoutEffect(() => {
    if (board.loading) return;
    const box = container.current;
    const width = box?.clientWidth ?? 0;
    const height = box?.clientHeight ?? 0;
    setView({ pan: { x: width / 2 - 200, y: height / 2 - 150 }, zoom: 1 });
  }, [board.loading]);

  const gestures = useBoardGestures(container, {
    board,
    elements,
    rects,
    view: liveView,
    setView,
    selected,
    setSelected,
    connecting,
    setConnecting,
    newNodeMenu,
    setNewNodeMenu,
    closeAddMenu: () => setAddOpen(false),
    clock,
  });

  // Keys on the window, unless text is being typed somewhere.
  const keyState = useRef({ selected, editing, board });
  useLayoutEffect(() => {
    keyState.current = { selected, editing, board };
  });
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      const { selected: ids, editing: typing, board: current } = keyState.current;
      if (isTyping(document.activeElement, typing !== null)) return;
      const command = boardCommand(event, ids.size > 0);
      if (command === null) return;
      if (command !== 'escape') event.preventDefault();
      if (command === 'delete') {
        current.commit(removeNodes(current.current(), ids));
        setSelected(new Set());
      } else if (command === 'duplicate') {
        current.commit(duplicateNodes(current.current(), ids));
      } else if (command === 'undo') {
        current.undo();
      } else {
        setSelected(new Set());
        setEditing(null);
        setAddOpen(false);
      }
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);

  const files = useBoardFiles({ board, container, view: liveView, clock, services: fileServices });

  const addFromMenu = (type: NodeType) => {
    setAddOpen(false);
    if (type === 'media') {
      files.addMedia();
      return;
    }
    const { pan, zoom } = liveView.current;
    board.commit(addNode(board.current(), makeNode(type, -pan.x / zoom + ADD_OFFSET, -pan.y / zoom + ADD_OFFSET)));
  };

  const addFromEdge = (type: NodeType) => {
    if (!newNodeMenu) return;
    setNewNodeMenu(null);
    board.commit(addJoinedNode(board.current(), type, newNodeMenu.canvas, newNodeMenu));
  };

  const type = (id: string, content: string) => {
    if (editing !== id) beforeTyping.current = board.current();
    setEditing(id);
    board.show(updateNode(board.current(), id, { content }));
  };

  const typingDone = () => {
    const before = beforeTyping.current;
    beforeTyping.current = null;
    setEditing(null);
    if (before && before !== board.current()) board.commit(board.current(), before);
  };

  const register = (id: string, element: HTMLElement | null) => {
    if (element) elements.nodes.set(id, element);
    else elements.nodes.delete(id);
  };

  return (
    <div
      ref={container}
      data-canvas={dashboardId ?? ''}
      aria-label="Canvas"
      aria-busy={board.loading}
      className="relative h-full min-h-[480px] w-full overflow-hidden select-none"
      style={{ background: 'rgb(10,10,12)' }}
      onMouseDown={gestures.onMouseDown}
      onDragOver={(event) => {
        if (event.dataTransfer.types.includes('Files')) event.preventDefault();
      }}
      onDrop={files.dropOnBoard}
    >
      <div
        ref={(element) => elements.attach('grid', element)}
        className="pointer-events-none absolute inset-0"
        style={{
          backgroundImage: `linear-gradient(${palette.border} 1px, transparent 1px), linear-gradient(90deg, ${palette.border} 1px, transparent 1px)`,
          ...gridStyle(view),
        }}
      />
      {board.loading ? (
        <div data-placeholder className="absolute inset-0 animate-pulse" />
      ) : (
        <div
          ref={(element) => elements.attach('world', element)}
          data-canvas-world
          className="absolute top-0 left-0 h-0 w-0"
          style={{ transform: worldTransform(view), transformOrigin: '0 0' }}
        >
          <EdgeLayer
            doc={doc}
            elements={elements}
            clock={clock}
            onRemove={(id) => board.commit(removeEdge(board.current(), id))}
          />
          {doc.nodes.map((node) => (
            <NodeCard
              key={node.id}
              node={node}
              selected={selected.has(node.id)}
              connectingSide={connecting?.nodeId === node.id ? connecting.side : null}
              register={register}
              onDelete={(id) => board.commit(removeNodes(board.current(), new Set([id])))}
              onType={type}
              onTypingDone={typingDone}
              files={files.fileActions}
            />
          ))}
        </div>
      )}
      {connecting && (
        <ConnectHint
          onCancel={() => {
            setConnecting(null);
          }}
        />
      )}
      {newNodeMenu && <KindMenu label="New node" at={newNodeMenu.screen} onPick={addFromEdge} />}
      {addOpen && <KindMenu label="Add node" onPick={addFromMenu} />}
      <ZoomControls
        zoom={view.zoom}
        addOpen={addOpen}
        onAdd={() => setAddOpen((open) => !open)}
        onZoom={(factor) => setView({ pan: liveView.current.pan, zoom: clampZoom(liveView.current.zoom * factor) })}
      />
    </div>
  );
}
