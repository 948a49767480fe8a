// Pieces both skill dialogs draw: the dialog frame, the document sources
// (upload, drop, insert), and the integration tiles.
import { createPortal } from 'react-dom';
import { useRef, useState, type ReactNode } from 'react';
import { X } from 'lucide-react';
import { useDraggableModal } from '../../../lib/draggable-modal';
import { palette, surfaces } from '../../../lib/kit';
import type { CatalogueToolkit, Connection } from '../../../lib/cloud/integrations';
import type { CustomIntegration, IntegrationLink } from '../api/records';
import type { PickedContent, PickerComponent } from '../hooks/documents';
import { customLink, sameLink, toolkitLink, toolkitTiles } from '../hooks/rules';

export const DIALOG_WIDTH = 600;

export function SkillDialog({
  title,
  storageKey,
  onClose,
  children,
  badge,
}: {
  title: string;
  storageKey: string;
  onClose: () => void;
  children: ReactNode;
  badge?: ReactNode;
}) {
  const { ref, position, onDragStart } = useDraggableModal(storageKey, DIALOG_WIDTH);
  // Over the whole window, the conversation drawer included: the view's slot would clip and stack it.
  return createPortal(
    <div className="fixed inset-0 z-[80]" style={{ background: 'rgba(0,0,0,0.45)' }}>
      <div
        ref={ref}
        role="dialog"
        aria-modal="true"
        aria-label={title}
        className="absolute flex max-h-[80vh] flex-col rounded-[12px]"
        style={{
          left: position.x,
          top: position.y,
          width: DIALOG_WIDTH,
          ...surfaces.panel,
          border: `1px solid ${palette.border2}`,
          color: palette.body,
        }}
      >
        <header className="flex cursor-move items-center gap-2 px-5 pb-2 pt-4" onMouseDown={onDragStart}>
          <h2 className="text-[15px] font-semibold" style={{ color: palette.heading }}>
            {title}
          </h2>
          {badge}
          <button type="button" aria-label="Close" onClick={onClose} className="ml-auto rounded p-1 hover:bg-white/10">
            <X size={14} />
          </button>
        </header>
        <div className="min-h-0 flex-1 overflow-y-auto px-5 pb-5">{children}</div>
      </div>
    </div>,
    document.body,
  );
}

export const PresetBadge = () => (
  <span
    className="rounded px-1.5 py-0.5 text-[10px] font-semibold"
    style={{ background: 'rgba(79,179,255,0.16)', color: palette.brainBlue }}
  >
    Preset
  </span>
);

export const EndpointsBadge = () => (
  <span
    className="rounded px-1.5 py-0.5 text-[10px]"
    style={{ background: 'rgba(16,185,129,0.16)', color: palette.green }}
  >
    Endpoints
  </span>
);

export function Tabs({
  tab,
  onTab,
}: {
  tab: 'documents' | 'integrations';
  onTab: (tab: 'documents' | 'integrations') => void;
}) {
  return (
    <div role="tablist" className="mb-3 mt-3 flex gap-1 border-b" style={{ borderColor: palette.border }}>
      {(['documents', 'integrations'] as const).map((each) => (
        <button
          key={each}
          type="button"
          role="tab"
          aria-selected={tab === each}
          onClick={() => onTab(each)}
          className="px-3 py-1.5 text-[12px]"
          style={{
            color: tab === each ? palette.heading : palette.muted,
            borderBottom: tab === each ? `2px solid ${palette.accent}` : '2px solid transparent',
          }}
        >
          {each === 'documents' ? 'Documents' : 'Integrations'}
        </button>
      ))}
    </div>
  );
}

/** "Upload", "Insert" and the drop area around `children`. */
export function DocumentSources({
  onFiles,
  onPick,
  Picker,
  children,
}: {
  onFiles: (files: File[], dropped: boolean) => void;
  onPick: (picked: PickedContent) => void;
  Picker: PickerComponent;
  children: ReactNode;
}) {
  const input = useRef<HTMLInputElement>(null);
  const [dragging, setDragging] = useState(false);
  const [picking, setPicking] = useState(false);
  return (
    <section
      onDragOver={(event) => {
        event.preventDefault();
        setDragging(true);
      }}
      onDragLeave={() => setDragging(false)}
      onDrop={(event) => {
        event.preventDefault();
        setDragging(false);
        onFiles([...event.dataTransfer.files], true);
      }}
      className="relative rounded-md"
      style={{ outline: dragging ? `1px dashed ${palette.accent}` : undefined }}
    >
      <div className="mb-2 flex items-center gap-2">
        <h3 className="flex-1 text-[12px] font-semibold" style={{ color: palette.heading }}>
          Skill Documents
        </h3>
        <button
          type="button"
          onClick={() => input.current?.click()}
          className="rounded px-2 py-1 text-[11px] hover:bg-white/10"
          style={{ border: `1px solid ${palette.border2}` }}
        >
          Upload
        </button>
        <button
          type="button"
          onClick={() => setPicking(true)}
          className="rounded px-2 py-1 text-[11px] hover:bg-white/10"
          style={{ border: `1px solid ${palette.border2}` }}
        >
          Insert
        </button>
        <input
          ref={input}
          type="file"
          accept=".md,.txt"
          multiple
          aria-label="Upload documents"
          className="absolute h-px w-px opacity-0"
          tabIndex={-1}
          onChange={(event) => {
            const files = [...(event.target.files ?? [])];
            event.target.value = '';
            if (files.length > 0) onFiles(files, false);
          }}
        />
      </div>
      {dragging && (
        <p
          className="mb-2 rounded py-3 text-center text-[11px]"
          style={{ color: palette.soft, background: 'rgba(255,109,0,0.08)' }}
        >
          Drop .md or .txt files here
        </p>
      )}
      {children}
      <Picker open={picking} onClose={() => setPicking(false)} onSelect={(picked) => onPick(picked)} />
    </section>
  );
}

export function IntegrationTiles({
  heading,
  line,
  customs,
  connected,
  catalog,
  selection,
  onToggle,
}: {
  heading: string;
  line: string;
  customs: readonly CustomIntegration[];
  connected: readonly Connection[] | undefined;
  catalog: readonly CatalogueToolkit[] | undefined;
  selection: readonly IntegrationLink[];
  onToggle: (link: IntegrationLink) => void;
}) {
  const tiles = toolkitTiles(connected ?? [], catalog ?? []);
  const on = (link: IntegrationLink) => selection.some((each) => sameLink(each, link));
  const tile = (key: string, link: IntegrationLink, name: string, mark: ReactNode, custom: boolean) => (
    <button
      key={key}
      type="button"
      role="switch"
      aria-checked={on(link)}
      aria-label={name}
      onClick={() => onToggle(link)}
      className="flex items-center gap-2 rounded-lg p-2 text-left text-[12px]"
      style={{
        border: `1px solid ${on(link) ? palette.accent : palette.border2}`,
        background: 'rgba(255,255,255,0.03)',
      }}
    >
      {mark}
      <span className="min-w-0 flex-1 truncate">{name}</span>
      {custom && (
        <span className="text-[9px]" style={{ color: palette.muted }}>
          Custom
        </span>
      )}
      <span className="text-[10px] font-semibold" style={{ color: on(link) ? palette.accent : palette.muted }}>
        {on(link) ? 'ON' : 'OFF'}
      </span>
    </button>
  );
  const letter = (text: string) => (
    <span
      className="flex h-6 w-6 items-center justify-center rounded text-[11px] font-semibold"
      style={{ background: 'rgba(255,255,255,0.08)' }}
    >
      {text}
    </span>
  );
  return (
    <section>
      <h3 className="text-[12px] font-semibold" style={{ color: palette.heading }}>
        {heading}
      </h3>
      <p className="mb-2 text-[11px]" style={{ color: palette.muted }}>
        {line}
      </p>
      {customs.length === 0 && tiles.length === 0 ? (
        <p className="text-[11px] italic" style={{ color: palette.muted }}>
          No integrations connected. Connect integrations on the Integrations page first.
        </p>
      ) : (
        <div className="grid grid-cols-2 gap-2">
          {customs.map((custom) =>
            tile(
              `custom-${custom.id}`,
              customLink(custom.id),
              custom.service_name,
              letter(custom.service_name.charAt(0).toUpperCase()),
              true,
            ),
          )}
          {tiles.map((each) =>
            tile(
              `toolkit-${each.toolkit}`,
              toolkitLink(each.toolkit),
              each.name,
              each.logo ? <img src={each.logo} alt="" className="h-6 w-6 rounded" /> : letter(each.letter),
              false,
            ),
          )}
        </div>
      )}
    </section>
  );
}
