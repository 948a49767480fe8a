// The right-click menu of a folder or a document row.
import { useEffect, useRef, useState } from 'react';
import { palette, surfaces } from '../../../lib/kit';

/** Ten as listed: the accent is named twice. */
export const FOLDER_COLORS = [
  '#FF6D00',
  '#FF6D00',
  '#ef4444',
  '#f59e0b',
  '#10b981',
  '#3b82f6',
  '#8b5cf6',
  '#ec4899',
  '#6366f1',
  '#14b8a6',
] as const;

export interface RowMenuProps {
  readonly kind: 'entry' | 'folder';
  readonly x: number;
  readonly y: number;
  readonly desktop: boolean;
  readonly onRename: () => void;
  readonly onColor: (color: string) => void;
  readonly onDownload: () => void;
  readonly onDelete: () => void;
  readonly onClose: () => void;
}

const ITEM = 'block w-full rounded px-3 py-1.5 text-left text-[12px] hover:bg-white/10';

export function RowMenu({ kind, x, y, desktop, onRename, onColor, onDownload, onDelete, onClose }: RowMenuProps) {
  const box = useRef<HTMLDivElement>(null);
  const [colors, setColors] = useState(false);
  useEffect(() => {
    const away = (event: PointerEvent) => {
      if (!box.current?.contains(event.target as Node)) onClose();
    };
    const key = (event: KeyboardEvent) => event.key === 'Escape' && onClose();
    window.addEventListener('pointerdown', away);
    window.addEventListener('keydown', key);
    return () => {
      window.removeEventListener('pointerdown', away);
      window.removeEventListener('keydown', key);
    };
  }, [onClose]);
  const run = (action: () => void) => () => {
    onClose();
    action();
  };
  return (
    <div
      ref={box}
      role="menu"
      className="fixed z-[75] min-w-[160px] rounded-lg p-1"
      style={{ left: x, top: y, ...surfaces.panel, border: `1px solid ${palette.border2}`, color: palette.body }}
    >
      <button type="button" role="menuitem" className={ITEM} onClick={run(onRename)}>
        Rename
      </button>
      {kind === 'folder' && (
        <>
          <button type="button" role="menuitem" className={ITEM} onClick={() => setColors((open) => !open)}>
            Color
          </button>
          {colors && (
            <div className="grid grid-cols-5 gap-1 px-3 py-1.5">
              {FOLDER_COLORS.map((color, index) => (
                <button
                  key={`${color}-${index}`}
                  type="button"
                  aria-label={color}
                  onClick={run(() => onColor(color))}
                  className="h-4 w-4 rounded-full"
                  style={{ background: color }}
                />
              ))}
            </div>
          )}
        </>
      )}
      {desktop && (
        <button type="button" role="menuitem" className={ITEM} onClick={run(onDownload)}>
          {kind === 'folder' ? 'Download Folder' : 'Download'}
        </button>
      )}
      <button type="button" role="menuitem" className={ITEM} style={{ color: palette.red }} onClick={run(onDelete)}>
        {kind === 'folder' ? 'Delete folder' : 'Delete'}
      </button>
    </div>
  );
}
