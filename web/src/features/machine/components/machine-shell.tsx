// What the main window shows of this machine over every view: the driving
// banner. Showing it starts the page's one listener for grant requests, whose
// cards the toast host and the card stack draw.
import { useEffect } from 'react';
import { startGrantRequests } from '../hooks/grant-listener';
import { DrivingBanner } from './driving-banner';

export function MachineShell() {
  useEffect(() => startGrantRequests(), []);
  return <DrivingBanner />;
}
