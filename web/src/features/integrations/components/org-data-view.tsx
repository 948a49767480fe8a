// The organization's business systems as data sources, their syncs, and the
// records the cloud imported from them, by type and by search.
import {
  Building2,
  ChevronRight,
  Database,
  FileText,
  Plus,
  RefreshCw,
  User,
  Users,
  type LucideIcon,
} from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { Button, Field, SecretField, TextInput } from '../../../components/ui';
import { userMessage } from '../../../lib/cloud/api-error';
import { systemClock, type Clock, type TimerHandle } from '../../../lib/clock';
import { palette } from '../../../lib/kit';
import {
  useAddSource,
  useDataSources,
  useOrgRecords,
  useRecordTypes,
  useRefreshOrgData,
  useSyncSource,
  type OrgRecord,
} from '../api/org-data';
import { fieldText, SOURCE_TYPES, sourcesLine, SYNC_RELOAD_MS, typeLabel } from '../hooks/org-data-rules';

const ICONS: Readonly<Record<string, LucideIcon>> = {
  property: Building2,
  tenant: Users,
  contact: Users,
  lease: FileText,
  owner: User,
};
const iconOf = (type: string) => ICONS[type] ?? Database;

export function OrgDataView({ clock = systemClock }: { readonly clock?: Clock }) {
  const sources = useDataSources();
  const types = useRecordTypes();
  const refresh = useRefreshOrgData();
  const sync = useSyncSource();
  const [syncing, setSyncing] = useState<string | null>(null);
  const [type, setType] = useState<string | null>(null);
  const [search, setSearch] = useState('');
  const [wanted, setWanted] = useState(false);
  const [formOpen, setFormOpen] = useState(false);
  const [selected, setSelected] = useState<OrgRecord | null>(null);
  const records = useOrgRecords(type, search, wanted);
  const timers = useRef<TimerHandle[]>([]);
  useEffect(() => () => timers.current.forEach((timer) => clock.clearTimeout(timer)), [clock]);

  const loading = sources.isPending || types.isPending;
  const sourceList = sources.data ?? [];
  const startSync = (id: string) => {
    setSyncing(id);
    sync.mutate(id);
    timers.current.push(
      clock.setTimeout(() => {
        setWanted(true);
        void refresh();
        setSyncing(null);
      }, SYNC_RELOAD_MS),
    );
  };
  const choose = (next: string | null) => {
    setType(next);
    setSelected(null);
    setWanted(true);
  };

  return (
    <div className="flex h-full flex-col gap-5 overflow-y-auto p-8 [scrollbar-width:thin]">
      <header className="flex flex-wrap items-start gap-3">
        <div className="flex flex-1 flex-col gap-1">
          <h1 className="text-xl font-semibold" style={{ color: palette.heading }}>
            Organization Data
          </h1>
          <p className="text-sm" style={{ color: sources.isError ? palette.red : palette.muted }}>
            {sources.isError
              ? userMessage(sources.error)
              : sourceList.length > 0
                ? sourcesLine(sourceList.length)
                : loading
                  ? ''
                  : 'Connect a data source to get started'}
          </p>
        </div>
        {sourceList.map((source) => (
          <Button
            key={source.id}
            variant="secondary"
            disabled={syncing === source.id}
            onClick={() => startSync(source.id)}
          >
            <RefreshCw size={14} aria-hidden /> {`Sync ${source.label}`}
          </Button>
        ))}
        <Button onClick={() => setFormOpen((was) => !was)}>
          <Plus size={14} aria-hidden /> Add Source
        </Button>
      </header>
      {formOpen && <AddSourceForm onDone={() => setFormOpen(false)} onAdded={() => void refresh()} />}
      <div className="flex min-h-0 flex-1 gap-5">
        <nav aria-label="Record types" className="flex w-56 shrink-0 flex-col gap-1">
          <TypeButton
            label="All Records"
            chosen={wanted && type === null}
            onClick={() => choose(null)}
            Icon={Database}
          />
          {types.data?.map((entry) => (
            <TypeButton
              key={entry.type}
              label={typeLabel(entry.type)}
              count={entry.count}
              chosen={type === entry.type}
              onClick={() => choose(entry.type)}
              Icon={iconOf(entry.type)}
            />
          ))}
          {types.isError ? (
            <p role="alert" className="px-2 text-xs" style={{ color: palette.red }}>
              {userMessage(types.error)}
            </p>
          ) : types.isSuccess && types.data.length === 0 ? (
            <p className="px-2 text-xs" style={{ color: palette.muted }}>
              No records yet. Sync a data source.
            </p>
          ) : null}
        </nav>
        <div className="flex min-w-0 flex-1 flex-col gap-3">
          <TextInput
            label="Search records"
            placeholder="Search records..."
            value={search}
            onChange={(event) => {
              setSearch(event.target.value);
              setWanted(true);
            }}
            className="rounded-[var(--r-sm)] border px-3 py-2 text-sm"
            style={{ background: 'var(--panel-2)', borderColor: palette.border2 }}
          />
          <ul aria-label="Records" className="flex flex-col gap-1">
            {(records.data ?? []).map((record) => {
              const Icon = iconOf(record.record_type);
              return (
                <li key={record.id}>
                  <button
                    type="button"
                    onClick={() => setSelected(record)}
                    className="flex w-full items-center gap-3 rounded px-3 py-2 text-left hover:bg-white/5"
                    style={{ border: `1px solid ${palette.border}` }}
                  >
                    <Icon size={15} style={{ color: palette.accent }} aria-hidden />
                    <span className="flex-1 truncate text-sm" style={{ color: palette.heading }}>
                      {record.display_name || record.external_id}
                    </span>
                    <span className="text-xs" style={{ color: palette.muted }}>
                      {record.record_type}
                    </span>
                    <ChevronRight size={14} style={{ color: palette.muted }} aria-hidden />
                  </button>
                </li>
              );
            })}
          </ul>
          {records.isSuccess && records.data.length === 0 && (
            <p className="text-sm" style={{ color: palette.muted }}>
              {sourceList.length > 0 ? 'No records found. Try syncing.' : 'Connect a data source to see records.'}
            </p>
          )}
        </div>
        {selected && <RecordDetail record={selected} onClose={() => setSelected(null)} />}
      </div>
    </div>
  );
}

function TypeButton({
  label,
  count,
  chosen,
  onClick,
  Icon,
}: {
  readonly label: string;
  readonly count?: number;
  readonly chosen: boolean;
  readonly onClick: () => void;
  readonly Icon: LucideIcon;
}) {
  return (
    <button
      type="button"
      aria-pressed={chosen}
      onClick={onClick}
      className="flex items-center gap-2 rounded px-2 py-1.5 text-left text-sm"
      style={{ color: chosen ? palette.heading : palette.secondary, background: chosen ? palette.surface : undefined }}
    >
      <Icon size={14} aria-hidden />
      <span className="flex-1">{label}</span>
      {count !== undefined && (
        <span className="text-xs" style={{ color: palette.muted }}>
          {count}
        </span>
      )}
    </button>
  );
}

function RecordDetail({ record, onClose }: { readonly record: OrgRecord; readonly onClose: () => void }) {
  return (
    <aside
      aria-label={record.display_name || record.external_id || 'Record'}
      className="flex w-72 shrink-0 flex-col gap-2 rounded-[10px] p-4"
      style={{ border: `1px solid ${palette.border2}`, background: palette.surface }}
    >
      <div className="flex items-center gap-2">
        <h2 className="flex-1 truncate text-sm font-semibold" style={{ color: palette.heading }}>
          {record.display_name || record.external_id}
        </h2>
        <button type="button" aria-label="Close" onClick={onClose} style={{ color: palette.secondary }}>
          ×
        </button>
      </div>
      <span className="text-xs" style={{ color: palette.muted }}>
        {record.record_type}
      </span>
      <dl className="flex flex-col gap-1 text-xs">
        {Object.entries(record.data ?? {}).map(([name, value]) => (
          <div key={name} className="flex gap-2">
            <dt className="w-24 shrink-0" style={{ color: palette.muted }}>
              {name}
            </dt>
            <dd className="min-w-0 flex-1 break-words" style={{ color: palette.body }}>
              {fieldText(value)}
            </dd>
          </div>
        ))}
      </dl>
    </aside>
  );
}

function AddSourceForm({ onDone, onAdded }: { readonly onDone: () => void; readonly onAdded: () => void }) {
  const add = useAddSource();
  const [sourceType, setSourceType] = useState<string>('propertyware');
  const [label, setLabel] = useState('');
  const [apiKey, setApiKey] = useState('');
  const [password, setPassword] = useState('');
  const connect = () =>
    add.mutate(
      { source_type: sourceType, label, credentials: { api_key: apiKey, password } },
      {
        onSuccess: () => {
          onAdded();
          onDone();
        },
      },
    );
  return (
    <section
      aria-label="Connect Data Source"
      className="flex flex-col gap-3 rounded-[12px] p-4"
      style={{ border: `1px solid ${palette.border2}`, background: palette.surface }}
    >
      <h2 className="text-sm font-semibold" style={{ color: palette.heading }}>
        Connect Data Source
      </h2>
      <label className="flex flex-col gap-1.5 text-[13px] font-medium" style={{ color: palette.secondary }}>
        Source
        <select
          value={sourceType}
          onChange={(event) => setSourceType(event.target.value)}
          className="rounded border px-3 py-2 text-sm"
          style={{ background: 'var(--panel-2)', borderColor: palette.border2, color: palette.heading }}
        >
          {SOURCE_TYPES.map((option) => (
            <option key={option.value} value={option.value}>
              {option.label}
            </option>
          ))}
        </select>
      </label>
      <Field
        label="Label"
        placeholder="Label (e.g. Main Portfolio)"
        value={label}
        onChange={(e) => setLabel(e.target.value)}
      />
      <div className="grid grid-cols-2 gap-3">
        <SecretField label="API Key" value={apiKey} onChange={(e) => setApiKey(e.target.value)} />
        <SecretField label="Password / Secret" value={password} onChange={(e) => setPassword(e.target.value)} />
      </div>
      {add.isError && (
        <p role="alert" className="text-xs" style={{ color: palette.red }}>
          {userMessage(add.error)}
        </p>
      )}
      <div className="flex justify-end gap-2">
        <Button variant="secondary" onClick={onDone}>
          Cancel
        </Button>
        <Button disabled={label === '' || apiKey === ''} busy={add.isPending} onClick={connect}>
          Connect
        </Button>
      </div>
    </section>
  );
}
