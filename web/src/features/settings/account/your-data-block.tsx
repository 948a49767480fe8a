// "Your data": everything the cloud keeps for the user, downloaded as one JSON file.
import { Download } from 'lucide-react';
import { ErrorLine, KitButton, SettingsFrame, bodyText } from '../../../components/settings-kit';
import { useExportMyData } from '../api/export-data';

export function YourDataBlock() {
  const exportData = useExportMyData();
  return (
    <SettingsFrame title="Your data" icon={Download}>
      <p style={bodyText}>
        Download a copy of everything — profile, conversations, memories, knowledge, files, and account history — as one
        JSON file.
      </p>
      <div>
        <KitButton busy={exportData.isPending} onClick={() => exportData.mutate()}>
          {!exportData.isPending && <Download size={12} aria-hidden />}
          {exportData.isPending ? 'Preparing…' : 'Download my data'}
        </KitButton>
      </div>
      {exportData.isError && <ErrorLine text="The export didn't finish — try again." />}
    </SettingsFrame>
  );
}
