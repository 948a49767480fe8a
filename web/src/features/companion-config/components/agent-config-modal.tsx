// The configuration dialog of one team member, opened from the team board:
// floating and draggable, with the member's tabs and a request field that
// asks Olvy to make the change.
import { Send } from 'lucide-react';
import { useState, type ComponentType, type KeyboardEvent } from 'react';
import { createPortal } from 'react-dom';
import { systemClock, type Clock } from '../../../lib/clock';
import { useDraggableModal } from '../../../lib/draggable-modal';
import { requestConfiguration } from '../../../lib/page/config-request';
import { guardedStorage, type KeyValueStorage } from '../../../lib/page/page-storage';
import { palette, surfaces } from '../../../lib/kit';
import {
  ACTIVE_TAB_KEY,
  DIALOG_HEIGHT,
  DIALOG_WIDTH,
  dialogPlacement,
  initialTab,
  isBot,
  isLeadMember,
  tabsFor,
  type ConfigMember,
  type ConfigTabId,
} from '../hooks/config-rules';
import type { PreviewAudio } from '../hooks/use-voice-preview';
import { IdentityTab, MemberColorRow, WorldColorRows } from './identity-tab';
import { MemberHeader } from './member-header';
import { MemoryTab } from './memory-tab';
import { SkillsTab } from './skills-tab';
import { VoiceTab } from './voice-tab';

export const MODAL_POSITION_KEY = 'olvy_config_modal_pos';

const sessionStore: KeyValueStorage = guardedStorage(() => globalThis.sessionStorage);

/** A panel another part of the interface lends a tab. */
export type MemberPanel = ComponentType<{ readonly memberId: string }>;
export type CustomTabsPanel = ComponentType<{
  readonly memberId: string;
  readonly tab: string;
  readonly color: string;
}>;

export interface AgentConfigModalProps {
  readonly member: ConfigMember;
  readonly leadColor: string;
  readonly initialTab?: string;
  readonly onClose: () => void;
  /** The Together, Abilities and Permissions panels; a tab without one shows its name. */
  readonly panels?: Partial<Record<'together' | 'abilities' | 'permissions', MemberPanel>>;
  /** The extra tabs of a user-made companion. */
  readonly CustomTabs?: CustomTabsPanel;
  /** After a saved voice change (the voice session drops its cached token). */
  readonly onVoiceSaved?: (memberId: string) => void;
  readonly clock?: Clock;
  readonly storage?: KeyValueStorage;
  readonly createAudio?: (src: string) => PreviewAudio;
}

const TAB_CSS = `
@keyframes config-tab-in { from { opacity: 0 } to { opacity: 1 } }
.config-tab-in { animation: config-tab-in 0.12s ease-out both }
`;

export function AgentConfigModal({
  member: node,
  leadColor,
  initialTab: given,
  onClose,
  panels = {},
  CustomTabs,
  onVoiceSaved,
  clock = systemClock,
  storage = sessionStore,
  createAudio,
}: AgentConfigModalProps) {
  const [renamed, setRenamed] = useState<string | null>(null);
  const member = renamed === null ? node : { ...node, name: renamed };
  const lead = isLeadMember(member);
  const tabs = tabsFor(member);
  const [tab, setTab] = useState<ConfigTabId>(() => initialTab(tabs, given, storage.get(ACTIVE_TAB_KEY)));
  const [request, setRequest] = useState('');
  const { ref, position, onDragStart } = useDraggableModal(MODAL_POSITION_KEY, DIALOG_WIDTH, storage, dialogPlacement);
  const color = member.color ?? leadColor;

  const choose = (next: ConfigTabId) => {
    setTab(next);
    storage.set(ACTIVE_TAB_KEY, next);
  };

  const send = () => {
    const message = request.trim();
    if (!message) return;
    requestConfiguration({
      source: isBot(member) ? 'bot_config' : 'companion_config',
      message,
      name: member.name,
      id: member.id,
    });
    setRequest('');
  };
  const onRequestKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key !== 'Enter') return;
    event.preventDefault();
    send();
  };

  const label = tabs.find((entry) => entry.id === tab)?.label ?? '';
  const content = (() => {
    switch (tab) {
      case 'identity':
        return (
          <div className="flex min-h-0 flex-1 flex-col gap-4">
            <MemberColorRow key={member.id} memberId={member.id} color={color} clock={clock} />
            {lead && <WorldColorRows leadColor={color} />}
            <IdentityTab memberId={member.id} clock={clock} />
          </div>
        );
      case 'skills':
        return <SkillsTab memberId={member.id} memberName={member.name} />;
      case 'memory':
        return <MemoryTab memberId={member.id} memberName={member.name} clock={clock} />;
      case 'voice':
        return (
          <VoiceTab
            memberId={member.id}
            memberName={member.name}
            lead={lead}
            onVoiceSaved={onVoiceSaved}
            createAudio={createAudio}
          />
        );
      case 'together':
      case 'abilities':
      case 'permissions': {
        const Panel = panels[tab];
        // The lent panels are settings panes, taller than the dialog: they scroll inside it.
        return Panel ? (
          <div className="-mr-2 min-h-0 flex-1 overflow-y-auto pr-2">
            <Panel memberId={member.id} />
          </div>
        ) : (
          <TabName label={label} />
        );
      }
      default:
        return CustomTabs ? <CustomTabs memberId={member.id} tab={tab} color={color} /> : <TabName label={label} />;
    }
  })();

  // Over the whole window, the conversation drawer included.
  return createPortal(
    <div
      ref={ref}
      role="dialog"
      aria-label={lead ? 'Olvy' : member.name}
      data-config-dialog={member.id}
      // The dialog sits in the board's React tree: its presses and wheel turns are no board gestures.
      onMouseDown={(event) => event.stopPropagation()}
      onWheel={(event) => event.stopPropagation()}
      className="fixed z-[70] flex flex-col overflow-hidden rounded-[14px]"
      style={{
        left: position.x,
        top: position.y,
        width: DIALOG_WIDTH,
        height: DIALOG_HEIGHT,
        ...surfaces.modal,
        border: `1px solid ${palette.border2}`,
        boxShadow: '0 20px 60px rgba(0,0,0,0.5)',
        color: palette.body,
      }}
    >
      <style>{TAB_CSS}</style>
      <div
        data-drag-handle
        onMouseDown={onDragStart}
        className="relative flex shrink-0 cursor-grab items-center px-4 select-none"
        style={{ height: 44, borderBottom: `1px solid ${palette.border}` }}
      >
        <span aria-hidden className="absolute left-1/2 top-1 flex -translate-x-1/2 gap-1" data-grip>
          {[0, 1, 2].map((dot) => (
            <span
              key={dot}
              className="rounded-full"
              style={{ width: 3, height: 3, background: 'rgba(255,255,255,0.3)' }}
            />
          ))}
        </span>
        <MemberHeader member={member} lead={lead} color={color} onClose={onClose} onRenamed={setRenamed} />
      </div>
      <div role="tablist" aria-label="Configure" className="flex shrink-0 gap-1 overflow-x-auto px-3 pt-2">
        {tabs.map((entry) => (
          <button
            key={entry.id}
            type="button"
            role="tab"
            aria-selected={entry.id === tab}
            onClick={() => choose(entry.id)}
            className="shrink-0 rounded-md px-2.5 py-1 text-[12.5px]"
            style={{
              color: entry.id === tab ? palette.heading : palette.secondary,
              background: entry.id === tab ? 'rgba(255,255,255,0.08)' : 'transparent',
              boxShadow: entry.id === tab ? `inset 0 -2px 0 ${palette.warm}` : undefined,
            }}
          >
            {entry.label}
          </button>
        ))}
      </div>
      <div
        key={tab}
        role="tabpanel"
        aria-label={label}
        className="config-tab-in flex min-h-0 flex-1 flex-col px-4 py-3"
      >
        {content}
      </div>
      <div className="flex shrink-0 items-center gap-2 px-4 py-3" style={{ borderTop: `1px solid ${palette.border}` }}>
        <input
          aria-label="Request"
          value={request}
          onChange={(event) => setRequest(event.target.value)}
          onKeyDown={onRequestKey}
          placeholder={lead ? 'Ask Olvy to adjust herself...' : `Ask Olvy to configure ${member.name}...`}
          className="min-w-0 flex-1 rounded-md px-3 py-1.5 text-[13px] outline-none"
          style={{ background: 'rgba(255,255,255,0.04)', border: `1px solid ${palette.border}`, color: palette.body }}
        />
        <button
          type="button"
          aria-label="Send"
          onClick={send}
          disabled={request.trim() === ''}
          className="rounded-md p-1.5 disabled:opacity-40"
          style={{ background: palette.gradient, color: palette.page }}
        >
          <Send size={14} aria-hidden />
        </button>
      </div>
    </div>,
    document.body,
  );
}

function TabName({ label }: { label: string }) {
  return (
    <h3 className="text-[13px] font-semibold" style={{ color: palette.heading }}>
      {label}
    </h3>
  );
}
