import { Download } from 'lucide-react';
import { Button } from '../../../components/ui';
import { palette } from '../../../lib/kit';
import { useExportMyData } from '../api/export-data';

export function YourDataBlock() {
  const exportData = useExportMyData();
  return (
    <section className="flex flex-col gap-2" aria-labelledby="your-data-heading">
      <h3 id="your-data-heading" className="text-sm font-semibold" style={{ color: palette.heading }}>
        Your data
      </h3>
      <p style={{ color: palette.muted }}>
        Download a copy of everything — profile, conversations, memories, knowledge, files, and account history — as one
        JSON file.
      </p>
      <Button
        variant="secondary"
        className="self-start"
        busy={exportData.isPending}
        busyLabel="Preparing…"
        onClick={() => exportData.mutate()}
      >
        <Download size={16} aria-hidden="true" />
        Download my data
      </Button>
      {exportData.isError && (
        <p role="alert" className="text-sm" style={{ color: palette.red }}>
          The export didn't finish — try again.
        </p>
      )}
    </section>
  );
}
