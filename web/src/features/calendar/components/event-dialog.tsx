// One event: its details, a showing request's answer, or the form that creates
// or edits it. A failed write keeps the dialog open and says why.
import { createPortal } from 'react-dom';
import { useState, type ReactNode } from 'react';
import { Check, Loader2, Pencil, Trash2, X } from 'lucide-react';
import { Button } from '../../../components/ui';
import type { Clock } from '../../../lib/clock';
import { userMessage } from '../../../lib/cloud/api-error';
import { palette, surfaces } from '../../../lib/kit';
import { isShowingRequest, type CalendarEvent, type CalendarInfo } from '../../../lib/calendar/calendar-events';
import { answerShowing, createEvent, deleteEvent, updateEvent } from '../api/event-writes';
import { initialForm, saveBody, timeLine, type EventForm } from '../hooks/calendar-rules';
import { EventFormFields } from './event-form';
import { panelStyle } from './form-look';

export type DialogMode = 'view' | 'edit' | 'create';

export interface CalendarEventDialogProps {
  readonly mode: DialogMode;
  /** Null when creating. */
  readonly event: CalendarEvent | null;
  readonly prefillDate: Date;
  readonly calendars: readonly CalendarInfo[];
  readonly clock: Clock;
  readonly onMode: (mode: DialogMode) => void;
  readonly onClose: () => void;
  /** After a write the cloud took: the view reads again. */
  readonly onChanged: () => void;
}

const PREFILL_HOUR = 9;

function dialogTitle(mode: DialogMode, event: CalendarEvent | null): string {
  if (mode === 'create') return 'New Event';
  if (mode === 'edit') return 'Edit Event';
  return event && isShowingRequest(event) ? 'Showing Request' : 'Event Details';
}

export function CalendarEventDialog(props: CalendarEventDialogProps) {
  const { mode, event, onClose } = props;
  const title = dialogTitle(mode, event);
  // Over the whole window, the conversation drawer included.
  return createPortal(
    <div
      className="fixed inset-0 z-40 flex items-center justify-center p-4"
      style={{ background: surfaces.overlay.background }}
      onMouseDown={(e) => {
        if (e.target === e.currentTarget) onClose();
      }}
    >
      <div
        role="dialog"
        aria-modal="true"
        aria-label={title}
        className="flex max-h-[90vh] w-[440px] max-w-full flex-col gap-4 overflow-y-auto rounded-2xl p-5"
        style={panelStyle}
      >
        <div className="flex items-center justify-between">
          <h3 className="text-base font-semibold" style={{ color: palette.heading }}>
            {title}
          </h3>
          <button type="button" aria-label="Close" onClick={onClose}>
            <X size={16} aria-hidden style={{ color: palette.muted }} />
          </button>
        </div>
        {mode === 'view' && event ? <EventDetails {...props} event={event} /> : <EventEditor {...props} />}
      </div>
    </div>,
    document.body,
  );
}

function Failure({ message }: { readonly message: string | null }) {
  if (!message) return null;
  return (
    <p role="alert" className="text-[13px]" style={{ color: palette.red }}>
      {message}
    </p>
  );
}

function Detail({ children }: { readonly children: ReactNode }) {
  return (
    <p className="text-[13px]" style={{ color: palette.body }}>
      {children}
    </p>
  );
}

function EventDetails({ event, onMode, onClose, onChanged }: CalendarEventDialogProps & { event: CalendarEvent }) {
  const [busy, setBusy] = useState<'delete' | 'approve' | 'decline' | null>(null);
  const [failure, setFailure] = useState<string | null>(null);
  const run = async (what: 'delete' | 'approve' | 'decline', write: () => Promise<unknown>) => {
    setBusy(what);
    setFailure(null);
    try {
      await write();
      onClose();
      onChanged();
    } catch (error) {
      setFailure(userMessage(error));
      setBusy(null);
    }
  };
  const showing = isShowingRequest(event);
  return (
    <>
      <div className="flex flex-col gap-2">
        <h4 className="text-[15px] font-semibold" style={{ color: palette.heading }}>
          {event.title}
        </h4>
        {showing && (event.guest_name || event.guest_phone || event.guest_email || event.property_name) && (
          <div className="flex flex-col gap-0.5 rounded-md p-2" style={{ background: palette.surface }}>
            <span className="text-[12px] font-semibold" style={{ color: palette.muted }}>
              Prospect Details
            </span>
            {event.guest_name && <Detail>{event.guest_name}</Detail>}
            {event.guest_phone && <Detail>{event.guest_phone}</Detail>}
            {event.guest_email && <Detail>{event.guest_email}</Detail>}
            {event.property_name && <Detail>{event.property_name}</Detail>}
          </div>
        )}
        <Detail>{timeLine(event)}</Detail>
        {event.location && <Detail>{event.location}</Detail>}
        {!showing && event.calendar_name && <Detail>{event.calendar_name}</Detail>}
        {event.description && (
          <div className="flex flex-col gap-0.5">
            <span className="text-[12px] font-semibold" style={{ color: palette.muted }}>
              Description
            </span>
            <Detail>{event.description}</Detail>
          </div>
        )}
      </div>
      <Failure message={failure} />
      <div className="flex justify-end gap-2">
        {showing ? (
          <>
            <Button
              variant="secondary"
              busy={busy === 'decline'}
              disabled={busy !== null}
              onClick={() => run('decline', () => answerShowing(event, false))}
            >
              <X size={14} aria-hidden /> Decline
            </Button>
            <Button
              busy={busy === 'approve'}
              disabled={busy !== null}
              onClick={() => run('approve', () => answerShowing(event, true))}
            >
              <Check size={14} aria-hidden /> Approve
            </Button>
          </>
        ) : (
          <>
            <Button
              variant="secondary"
              disabled={busy !== null}
              onClick={() => run('delete', () => deleteEvent(event))}
            >
              {busy === 'delete' ? (
                <Loader2 size={14} aria-hidden className="animate-spin" />
              ) : (
                <Trash2 size={14} aria-hidden />
              )}{' '}
              Delete
            </Button>
            <Button disabled={busy !== null} onClick={() => onMode('edit')}>
              <Pencil size={14} aria-hidden /> Edit
            </Button>
          </>
        )}
      </div>
    </>
  );
}

function EventEditor({
  mode,
  event,
  prefillDate,
  calendars,
  clock,
  onMode,
  onClose,
  onChanged,
}: CalendarEventDialogProps) {
  const [form, setForm] = useState<EventForm>(() =>
    initialForm(mode === 'create' ? null : event, { date: prefillDate, hour: PREFILL_HOUR }, calendars),
  );
  const [saving, setSaving] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);
  const editing = mode === 'edit' ? event : null;
  const save = async () => {
    setSaving(true);
    setFailure(null);
    try {
      const body = saveBody(form, editing);
      await (editing ? updateEvent(editing.id, body) : createEvent(body));
      onClose();
      onChanged();
    } catch (error) {
      setFailure(userMessage(error));
      setSaving(false);
    }
  };
  return (
    <>
      <EventFormFields form={form} onChange={setForm} calendars={calendars} clock={clock} />
      <Failure message={failure} />
      <div className="flex justify-end gap-2">
        <Button variant="secondary" onClick={() => (mode === 'create' ? onClose() : onMode('view'))}>
          Cancel
        </Button>
        <Button disabled={saving || form.title.trim() === ''} onClick={save}>
          {mode === 'create' ? 'Create' : 'Save'}
        </Button>
      </div>
    </>
  );
}
